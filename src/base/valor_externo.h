// Values that came from outside (a console, a broker message) on their way into a log line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorva {

// Longest part of an outside value that reaches a log line, in code points.
inline constexpr std::size_t kLimiteValorExterno = 200;

// The value made safe for one log line: a backslash becomes "\\", control characters (C0, DEL, C1),
// the line and paragraph separators and the bidirectional controls become "\u{XXXX}", every byte
// that is not UTF-8 becomes "\xNN", and past kLimiteValorExterno code points the rest is replaced
// by "…(+N bytes)". Whatever the value holds, the result is valid UTF-8 on one line and cannot
// pass for another log line.
std::string valorExterno(std::string_view valor);

}  // namespace quorva
