/*
 * Converts between Latin-1 and UTF-8, where each Latin-1 byte is exactly one code point below
 * U+0100.
 */
#include "platform/linux/x11/texto_latin1.h"

#include <algorithm>

namespace quorva {

std::string latin1ParaUtf8(std::string_view latin1, std::size_t maximo) {
  std::string r;
  r.reserve(std::min(maximo, latin1.size() * 2));
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    const std::size_t tamanho = c < 0x80 ? 1 : 2;
    // Stops before a character that would not fit, so a two-byte sequence is never split. A maximo
    // of 0 gives an empty string.
    if (r.size() + tamanho > maximo) break;
    if (tamanho == 1) {
      r += ch;
    } else {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

std::string utf8ParaLatin1(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      r += static_cast<char>(c);
      ++i;
      continue;
    }
    // Length of the sequence from its lead byte; 0 for a byte that cannot start one.
    const std::size_t tamanho = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // valido counts the lead byte and the continuation bytes after it, up to the expected length.
    // A bad or truncated sequence consumes only those bytes, so "E2 82 41" gives "?A".
    std::size_t valido = 1;
    while (tamanho != 0 && valido < tamanho && i + valido < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + valido]) & 0xC0) == 0x80) {
      ++valido;
    }
    if (tamanho == 2 && valido == 2) {
      // C2..C3 lead bytes are exactly U+0080..U+00FF.
      const unsigned ponto = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      r += ponto <= 0xFF ? static_cast<char>(ponto) : '?';
      i += 2;
      continue;
    }
    r += '?';
    i += valido;
  }
  return r;
}

}  // namespace quorva
