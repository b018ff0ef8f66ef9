/*
 * Builds the Windows command arguments for opening the data folder, from the path's string.
 */
#include "platform/pasta_compartilhada.h"

#include "platform/windows_portavel/comandos_windows.h"

namespace quorva {

std::vector<std::string> argumentosAbrirAosUsuarios(const std::filesystem::path& pasta) {
  return comandoIcaclsPastaDados(pasta.string());
}

}  // namespace quorva
