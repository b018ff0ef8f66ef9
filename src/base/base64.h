// Base64 (RFC 4648): the standard alphabet with padding, and the URL-safe one without.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace quorva {

std::string base64Padrao(std::span<const unsigned char> dados);
std::string base64Url(std::span<const unsigned char> dados);  // URL-safe, no padding

// Strict decoding of the standard alphabet with padding: any other character, a missing or
// misplaced '=' or non-zero trailing bits is an error naming the offending input byte.
Resultado<std::vector<unsigned char>> decodificarBase64Padrao(std::string_view texto);

inline std::span<const unsigned char> bytesDe(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace quorva
