// Checks on the date-and-time stamps that start log lines.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace quorva::teste {

// Whether texto is exactly "DDDD?DD?DD DD:DD:DD" (D a digit, ? the date separator).
bool temFormaDeCarimbo(std::string_view texto, char separadorData);

// Whether linha is exactly prefixo, a stamp, a space, texto and a line feed, the stamp being antes
// or depois: stamps taken just before and just after the write, as the clock may tick in between.
::testing::AssertionResult linhaCarimbada(std::string_view linha, std::string_view prefixo, std::string_view antes,
                                          std::string_view depois, std::string_view texto);

}  // namespace quorva::teste
