/*
 * Checks log-line stamps for tests: temFormaDeCarimbo matches text against a fixed pattern one
 * character at a time, and linhaCarimbada builds the two acceptable lines from stamps taken before
 * and after a write and compares each exactly.
 */
#include "support/carimbo.h"

#include <string>

namespace quorva::teste {

bool temFormaDeCarimbo(std::string_view texto, char separadorData) {
  constexpr std::string_view modelo = "DDDD?DD?DD DD:DD:DD";
  // The pattern has 19 characters, so text of any other length fails before the loop indexes into
  // it.
  if (texto.size() != modelo.size()) return false;
  for (std::size_t i = 0; i < modelo.size(); ++i) {
    const char c = texto[i];
    switch (modelo[i]) {
      case 'D':
        if (c < '0' || c > '9') return false;
        break;
      case '?':
        if (c != separadorData) return false;
        break;
      default:
        if (c != modelo[i]) return false;
    }
  }
  return true;
}

::testing::AssertionResult linhaCarimbada(std::string_view linha, std::string_view prefixo, std::string_view antes,
                                          std::string_view depois, std::string_view texto) {
  const auto com = [&](std::string_view carimbo) {
    return std::string(prefixo) + std::string(carimbo) + " " + std::string(texto) + "\n";
  };
  // The space and the final line feed are part of the expected line, so a line lacking the '\n'
  // fails; on failure the actual line is streamed into the message.
  if (linha == com(antes) || linha == com(depois)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << linha;
}

}  // namespace quorva::teste
