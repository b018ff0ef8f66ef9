/*
 * Turns each byte into two lowercase hex digits, high nibble first: 0xA5 becomes "a5".
 */
#include "base/hex.h"

namespace quorva {

std::string hexMinusculo(std::span<const unsigned char> dados) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  // Empty input gives an empty string.
  std::string s(dados.size() * 2, '\0');
  for (std::size_t i = 0; i < dados.size(); ++i) {
    s[2 * i] = kDigitos[dados[i] >> 4];
    s[2 * i + 1] = kDigitos[dados[i] & 15];
  }
  return s;
}

}  // namespace quorva
