/*
 * Decodes UTF-8 with strict lead and second-byte ranges, turning any bad or cut sequence into a
 * one-byte U+FFFD, and builds counting, trimming and safe cutting on that decoder; anexarUtf8
 * encodes the other way.
 */
#include "base/utf8.h"

namespace quorva {
namespace {

constexpr CodePoint kInvalido{U'\uFFFD', 1, false};

bool continuacao(unsigned char b, unsigned char min = 0x80, unsigned char max = 0xBF) {
  return b >= min && b <= max;
}

}  // namespace

CodePoint lerCodePoint(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const std::size_t resta = s.size() - pos;
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1, true};
  // 0x80 to 0xC1 cannot start a sequence (continuation bytes and overlong two-byte leads), nor can
  // anything above 0xF4.
  if (b0 < 0xC2 || b0 > 0xF4) return kInvalido;
  if (b0 < 0xE0) {
    if (resta < 2 || !continuacao(byte(1))) return kInvalido;
    // C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    return {static_cast<char32_t>(((b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu)), 2, true};
  }
  // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
  unsigned char min = 0x80, max = 0xBF;
  // E0 needs A0 or more, ED at most 9F, F0 needs 90 or more, F4 at most 8F; every other lead keeps
  // 80 to BF.
  if (b0 == 0xE0) min = 0xA0;
  if (b0 == 0xED) max = 0x9F;
  if (b0 == 0xF0) min = 0x90;
  if (b0 == 0xF4) max = 0x8F;
  if (b0 < 0xF0) {
    if (resta < 3 || !continuacao(byte(1), min, max) || !continuacao(byte(2))) return kInvalido;
    return {static_cast<char32_t>(((b0 & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu)), 3, true};
  }
  if (resta < 4 || !continuacao(byte(1), min, max) || !continuacao(byte(2)) || !continuacao(byte(3))) {
    return kInvalido;
  }
  return {static_cast<char32_t>(((b0 & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
                                (byte(3) & 0x3Fu)),
          4, true};
}

std::size_t corteUtf8(std::string_view s, std::size_t limite) {
  if (limite >= s.size()) return s.size();
  // A code point has at most three continuation bytes.
  for (std::size_t corte = limite; corte + 3 >= limite && corte > 0; --corte) {
    if (!continuacao(static_cast<unsigned char>(s[corte]))) return corte;
  }
  return limite;
}

std::size_t contarCodePoints(std::string_view s) {
  std::size_t n = 0;
  // Each step moves at least one byte, since invalid input takes exactly one.
  for (std::size_t i = 0; i < s.size(); i += lerCodePoint(s, i).tamanho) ++n;
  return n;
}

bool ehEspacoUnicode(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u0085':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      return true;
    default:
      // The range U+2000 to U+200A is also White_Space.
      return c >= U'\u2000' && c <= U'\u200A';
  }
}

std::string_view aparar(std::string_view s) {
  while (!s.empty()) {
    const CodePoint cp = lerCodePoint(s, 0);
    if (!cp.valido || !ehEspacoUnicode(cp.valor)) break;
    s.remove_prefix(cp.tamanho);
  }
  // From the end: the last code point starts at the last byte that is not a continuation byte.
  while (!s.empty()) {
    std::size_t inicio = s.size() - 1;
    while (inicio > 0 && s.size() - inicio < 4 && (static_cast<unsigned char>(s[inicio]) & 0xC0) == 0x80) --inicio;
    const CodePoint cp = lerCodePoint(s, inicio);
    // Stops at stray continuation bytes or invalid data, whose decoded length does not reach the
    // end.
    if (!cp.valido || inicio + cp.tamanho != s.size() || !ehEspacoUnicode(cp.valor)) break;
    s.remove_suffix(cp.tamanho);
  }
  return s;
}

void anexarUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes: U+00E9 gives C3 A9.
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace quorva
