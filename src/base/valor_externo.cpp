/*
 * Rewrites an outside value for a log line code point by code point, escaping backslashes, bad
 * bytes and control or direction characters, and cuts after kLimiteValorExterno code points with a
 * count of the bytes left.
 */
#include "base/valor_externo.h"

#include <cstdio>

#include "base/utf8.h"

namespace quorva {
namespace {

// Code points that could break a line, fake one or reorder what a reader sees.
bool escapar(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U'\u2028' || c == U'\u2029' ||
         (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069') || c == U'\u200E' ||
         c == U'\u200F' || c == U'\u061C';
}

}  // namespace

std::string valorExterno(std::string_view valor) {
  std::string s;
  s.reserve(valor.size() < kLimiteValorExterno ? valor.size() : kLimiteValorExterno);
  std::size_t pos = 0;
  // n counts code points, not bytes, so escapes can make the output longer than the input.
  for (std::size_t n = 0; pos < valor.size() && n < kLimiteValorExterno; ++n) {
    const CodePoint cp = lerCodePoint(valor, pos);
    char buf[16];
    if (!cp.valido) {
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(valor[pos]));
      s += buf;
    } else if (cp.valor == U'\\') {
      s += "\\\\";
    } else if (escapar(cp.valor)) {
      std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(cp.valor));
      s += buf;
    } else {
      s.append(valor.substr(pos, cp.tamanho));
    }
    pos += cp.tamanho;
  }
  // With 250 ASCII bytes, 200 are kept and "…(+50 bytes)" follows.
  if (pos < valor.size()) s += "…(+" + std::to_string(valor.size() - pos) + " bytes)";
  return s;
}

}  // namespace quorva
