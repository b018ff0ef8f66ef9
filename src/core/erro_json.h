// Error texts of the JSON library, as people should read them.
#pragma once

#include <exception>
#include <string>

namespace quorva {

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string textoErroJson(const std::exception& e);

}  // namespace quorva
