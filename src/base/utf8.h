// UTF-8 text as code points, with invalid bytes taken one at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorva {

struct CodePoint {
  char32_t valor = 0;        // U+FFFD for an invalid byte
  std::size_t tamanho = 0;   // bytes taken: 1 to 4
  bool valido = false;
};

// The code point that starts at pos (pos < s.size()). Overlong forms, surrogates, values above
// U+10FFFF and cut sequences are invalid and take exactly one byte.
CodePoint lerCodePoint(std::string_view s, std::size_t pos);

// Where to cut s to keep at most `limite` bytes (limite >= 4) without splitting a code point: the
// largest cut up to `limite` that is followed by no continuation byte; `limite` itself when s is
// shorter or when the bytes before it are not UTF-8.
std::size_t corteUtf8(std::string_view s, std::size_t limite);

// Appends the code point c (at most U+10FFFF, not a surrogate) to s as UTF-8.
void anexarUtf8(std::string& s, char32_t c);

// Number of code points, counting each invalid byte as one.
std::size_t contarCodePoints(std::string_view s);

// White space as Unicode defines it (the White_Space property).
bool ehEspacoUnicode(char32_t c);

// s without the white space (ehEspacoUnicode) at either end.
std::string_view aparar(std::string_view s);

}  // namespace quorva
