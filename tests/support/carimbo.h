// Checks on the date-and-time stamps that start log lines.
#pragma once

#include <string_view>

namespace quorva::teste {

// Whether texto is exactly "DDDD?DD?DD DD:DD:DD" (D a digit, ? the date separator).
bool temFormaDeCarimbo(std::string_view texto, char separadorData);

}  // namespace quorva::teste
