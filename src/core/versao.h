// The version of this build, as the agent reports it.
#pragma once

#include <string_view>

namespace quorva {

inline constexpr std::string_view versaoAgente = "1.8.8";

}  // namespace quorva
