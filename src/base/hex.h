#pragma once

#include <span>
#include <string>

namespace quorva {

// Lowercase hexadecimal, two characters per byte.
std::string hexMinusculo(std::span<const unsigned char> dados);

}  // namespace quorva
