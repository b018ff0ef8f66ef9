// Text of an errno value, safe from any thread.
#pragma once

#include <string>
#include <system_error>

namespace quorva {

inline std::string textoErrno(int erro) { return std::generic_category().message(erro); }

}  // namespace quorva
