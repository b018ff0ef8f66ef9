/*
 * Appends a tool's output, trimmed of spaces, tabs and line ends, to an error text; output of
 * blanks only leaves the text unchanged.
 */
#include "platform/linux/posix/saida_ferramenta.h"

namespace quorva {

std::string comSaidaDaFerramenta(std::string texto, std::string_view saida) {
  constexpr std::string_view kBrancos = " \t\r\n";
  const auto ini = saida.find_first_not_of(kBrancos);
  if (ini == std::string_view::npos) return texto;
  const auto fim = saida.find_last_not_of(kBrancos);
  texto += ": ";
  texto += saida.substr(ini, fim - ini + 1);
  return texto;
}

}  // namespace quorva
