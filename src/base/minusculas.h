// Unicode lower-case mapping (the simple, one-to-one mapping of the Unicode character database), for
// comparisons that ignore letter case the way Windows path names do.
#pragma once

#include <string>
#include <string_view>

namespace quorva {

// The simple lower-case mapping of c; c itself when it has none.
char32_t minuscula(char32_t c);

// Every code point of texto mapped by minuscula; invalid UTF-8 bytes are kept as they are.
std::string minusculas(std::string_view texto);

}  // namespace quorva
