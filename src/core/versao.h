// The version of this build, as logs, windows, the status file and update checks show it.
#pragma once

#include <string_view>

namespace quorva {

inline constexpr std::string_view kVersao = "1.8.8";

}  // namespace quorva
