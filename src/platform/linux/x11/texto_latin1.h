// ISO 8859-1, the encoding of the X STRING type, to and from UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorva {

// The Latin-1 text as UTF-8, cut at `maximo` bytes on a character boundary.
std::string latin1ParaUtf8(std::string_view latin1, std::size_t maximo);

// The UTF-8 text as Latin-1; a character beyond U+00FF, or a byte that is not valid UTF-8, becomes '?'.
std::string utf8ParaLatin1(std::string_view utf8);

}  // namespace quorva
