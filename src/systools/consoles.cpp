/*
 * Maps a run request's name to an administrator console with its window title, or else to a system
 * tool; names match exactly, case included, and any other text gives nothing.
 */
#include "systools/consoles.h"

namespace quorva {

std::optional<EntradaConsole> consoleDoPedido(std::string_view a) {
  if (a == "cmd") return EntradaConsole{ConsoleAdmin::cmd, "RadiruZizo - CMD (administrador)"};
  if (a == "powershell") return EntradaConsole{ConsoleAdmin::powershell, "RadiruZizo - PowerShell (administrador)"};
  return std::nullopt;
}

std::optional<FerramentaSistema> ferramentaDoPedido(std::string_view a) {
  if (a == "devmgmt") return FerramentaSistema::dispositivos;
  if (a == "taskmgr") return FerramentaSistema::tarefas;
  if (a == "services") return FerramentaSistema::servicos;
  return std::nullopt;
}

}  // namespace quorva
