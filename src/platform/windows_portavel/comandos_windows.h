// Argument vectors of the Windows tools the agent runs, and the parameter text of an elevated
// relaunch. Plain string work, built and tested on every platform; the Windows backend runs them.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ferramentas_sistema.h"

namespace quorva {

inline constexpr std::string_view kNomeServicoWindows = "RadiruZizoAccess";

// icacls <file> /inheritance:r /grant:r *S-1-5-32-544:F /grant:r *S-1-5-18:F
// Drops inherited rights and leaves full control to Administrators and SYSTEM only.
std::vector<std::string> comandoIcaclsSegredo(const std::string& arquivo);

// icacls <folder> /grant *S-1-5-32-545:(OI)(CI)RX /grant *S-1-5-32-545:(WD,AD) /grant *S-1-3-0:(OI)(CI)(IO)F
// Users may read everything in the data folder and create files and folders in it; each file they
// create is theirs to change (CREATOR OWNER), but what SYSTEM writes there (status.json, the
// installer log, update answers) they can read and never modify, replace or delete.
std::vector<std::string> comandoIcaclsPastaDados(const std::string& pasta);

// icacls <folder> /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F /grant:r *S-1-5-18:(OI)(CI)F
// A folder of the agent's own inside a shared one (the transfer area's outgoing packages): nothing
// inherited from the shared folder, and what is created in it is for Administrators and SYSTEM
// only, as a private folder and its 0600 files are on Linux.
std::vector<std::string> comandoIcaclsPastaPrivada(const std::string& pasta);

// sc stop RadiruZizoAccess / sc start RadiruZizoAccess
std::vector<std::string> comandoScParar();
std::vector<std::string> comandoScIniciar();

// The lpParameters text of ShellExecuteW "runas": every argument after the program name in double
// quotes, joined by single spaces. Quotes and the backslashes before them are escaped the way the
// C runtime splits a command line, so the elevated copy receives exactly these arguments.
std::string parametrosRunas(const std::vector<std::string>& argumentos);

// The PowerShell command whose CSV output is the table (Get-Process, Win32_Service, Win32_PnPEntity).
std::string comandoTabelaPowerShell(TabelaSistema t);

// powershell -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "<UTF-8 output>;<comando>"
std::vector<std::string> comandoPsCSV(std::string_view comando);

// taskkill /PID <pid> /F
std::vector<std::string> comandoTaskkill(std::int64_t pid);

// powershell -NoProfile -NonInteractive -Command "<cmdlet> -Name '<nome>' -ErrorAction Stop". The
// name must already match the service-name pattern: it goes inside single quotes as it is.
std::vector<std::string> comandoAcaoServico(AcaoServico acao, std::string_view nome);

// shutdown /s|/r /t 8 /c <comentario>
std::vector<std::string> comandoShutdown(Desligamento tipo, std::string_view comentario);

// cmd /c start <titulo> cmd.exe | powershell.exe -NoLogo; run in %SystemRoot%\System32.
std::vector<std::string> comandoConsoleAdmin(ConsoleAdmin console, std::string_view titulo);

// cmd /c start "" <devmgmt.msc | taskmgr.exe | services.msc>
std::vector<std::string> comandoFerramentaSistema(FerramentaSistema ferramenta);

}  // namespace quorva
