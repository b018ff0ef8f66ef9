/*
 * Collects NAME=VALUE for each of the four sanitizer option variables that is set, in a fixed
 * order, skipping unset ones. The result is empty when none is set.
 */
#include "support/sanitizadores_filho.h"

#include <cstdlib>

namespace quorva::teste {

std::vector<std::string> ambienteSanitizadores() {
  std::vector<std::string> entradas;
  for (const char* nome : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* valor = std::getenv(nome)) entradas.push_back(std::string(nome) + "=" + valor);
  }
  return entradas;
}

}  // namespace quorva::teste
