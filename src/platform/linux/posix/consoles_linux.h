// Administrator consoles and system tools on the user's desktop, Linux's way: a terminal (xterm)
// running as the agent's account (root) on the active graphical session's display.
//
//   cmd        → xterm -T <title> -e bash
//   powershell → xterm -T <title> -e pwsh -NoLogo when PowerShell is installed, else a login bash
//   taskmgr    → xterm -e top
//   services   → xterm -e systemctl list-units --type=service --all (paged)
//   devmgmt    → xterm -hold -e udevadm info --export-db
//
// The terminal gets DISPLAY and XAUTHORITY for that display, the agent's HOME and nothing else of
// ours, and runs under a guard (programa_guardado.h): it ends with whoever asked for it, and with
// the agent. The call returns once it was started, as `cmd /c start` does.
// Thread rules: any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"
#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/sistema.h"

namespace quorva {

// The terminal for a console. `pwsh`: whether PowerShell is installed.
std::vector<std::string> comandoConsoleLinux(ConsoleAdmin console, const std::string& titulo, bool pwsh);

// The terminal for a tool.
std::vector<std::string> comandoFerramentaLinux(FerramentaSistema ferramenta);

// DISPLAY and XAUTHORITY of the active session's display: its X server's -auth file, else the
// user's ~/.Xauthority, whichever holds that display's cookie. Without a session, ours. Fails with
// "nenhuma sessão gráfica ativa" when there is no display at all.
Resultado<std::vector<std::string>> ambienteDoDisplay(const OrigemSessaoX11& origem, Sistema& sistema);

// Starts argv under its guard with that environment (plus our HOME). Fails when a program it names
// (the terminal, the program in it) is not installed, or the start itself failed.
Resultado<std::unique_ptr<FerramentaAberta>> abrirNoDisplay(const std::vector<std::string>& argv,
                                                          const OrigemSessaoX11& origem, Sistema& sistema);

}  // namespace quorva
