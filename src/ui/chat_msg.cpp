/*
 * Text helpers for chat messages: normalising raw input into bounded, valid UTF-8, formatting the
 * time label, and converting between UTF-8 and the UTF-16 the window indexes. chatLimpar rewrites
 * the input in one pass, then trims and counts code points on the rewritten copy. The conversions
 * decode with lerCodePoint and encode with anexarUtf8.
 */
#include "ui/chat_msg.h"

#include "base/data_hora.h"
#include "base/utf8.h"

namespace quorva {
namespace {

bool ehSurrogateAlto(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool ehSurrogateBaixo(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string chatLimpar(std::string_view texto) {
  // One pass: line ends and invalid bytes; then the trim works on valid UTF-8.
  std::string linhas;
  linhas.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const CodePoint cp = lerCodePoint(texto, i);
    i += cp.tamanho;
    if (cp.valor == U'\r') {
      // A CR followed by LF is consumed as one line end.
      if (i < texto.size() && texto[i] == '\n') ++i;
      linhas += '\n';
    } else if (cp.valido) {
      linhas.append(texto.data() + i - cp.tamanho, cp.tamanho);
    } else {
      // Invalid bytes are replaced by the value lerCodePoint reports for them rather than copied.
      anexarUtf8(linhas, cp.valor);
    }
  }
  const std::string_view aparado = aparar(linhas);
  std::size_t fim = 0;
  // The count stops at 1000 code points. Since fim only advances by whole sequences of valid
  // UTF-8, the cut never splits one.
  for (std::size_t n = 0; n < maxCaracteresMensagem && fim < aparado.size(); ++n) {
    fim += lerCodePoint(aparado, fim).tamanho;
  }
  return std::string(aparado.substr(0, fim));
}

std::string chatHora(std::chrono::system_clock::time_point quando) {
  // "…YYYY-MM-DD HH:MM:SS": the hour and minute sit 8 characters from the end.
  const std::string carimbo = carimboLocal('-', quando);
  // The stamp must be at least 8 characters; its last 8 are "HH:MM:SS", and the first 5 of those
  // are kept.
  return carimbo.substr(carimbo.size() - 8, 5);
}

std::u16string paraUtf16(std::string_view utf8) {
  std::u16string u;
  u.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint cp = lerCodePoint(utf8, i);
    i += cp.tamanho;
    if (cp.valor < 0x10000) {
      u += static_cast<char16_t>(cp.valor);
    } else {
      const char32_t v = cp.valor - 0x10000;
      u += static_cast<char16_t>(0xD800 + (v >> 10));
      u += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
  }
  return u;
}

std::string deUtf16(std::u16string_view utf16) {
  std::string s;
  deUtf16(utf16, s);
  return s;
}

void deUtf16(std::u16string_view utf16, std::string& s) {
  s.clear();
  // One UTF-16 unit yields at most 3 UTF-8 bytes, and a pair's 2 units yield 4, so this reserve is
  // enough.
  s.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t c = utf16[i];
    if (ehSurrogateAlto(c) && i + 1 < utf16.size() && ehSurrogateBaixo(utf16[i + 1])) {
      // This reverses the pair arithmetic of paraUtf16: the high unit's 10 bits go on top, the low
      // unit's below, plus 0x10000.
      anexarUtf8(s, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (ehSurrogateAlto(c) || ehSurrogateBaixo(c)) {
      anexarUtf8(s, U'\uFFFD');
    } else {
      anexarUtf8(s, c);
    }
  }
}

}  // namespace quorva
