/*
 * Builds the argument vectors and text that the Windows backend hands to system tools, using only
 * string concatenation and no system calls. Each function builds a new value from its arguments
 * alone. comandoTabelaPowerShell gives the command text that comandoPsCSV wraps in a PowerShell
 * call. parametrosRunas gives one quoted line instead of a vector, because ShellExecuteW takes its
 * parameters as a single string.
 */
#include "platform/windows_portavel/comandos_windows.h"

namespace quorva {

std::vector<std::string> comandoIcaclsSegredo(const std::string& arquivo) {
  return {"icacls", arquivo, "/inheritance:r", "/grant:r", "*S-1-5-32-544:F", "/grant:r", "*S-1-5-18:F"};
}

std::vector<std::string> comandoIcaclsPastaDados(const std::string& pasta) {
  return {"icacls",  pasta,    "/grant", "*S-1-5-32-545:(OI)(CI)RX", "/grant", "*S-1-5-32-545:(WD,AD)",
          "/grant", "*S-1-3-0:(OI)(CI)(IO)F"};
}

std::vector<std::string> comandoIcaclsPastaPrivada(const std::string& pasta) {
  return {"icacls", pasta, "/inheritance:r", "/grant:r", "*S-1-5-32-544:(OI)(CI)F", "/grant:r", "*S-1-5-18:(OI)(CI)F"};
}

std::vector<std::string> comandoScParar() { return {"sc", "stop", std::string(kNomeServicoWindows)}; }
std::vector<std::string> comandoScIniciar() { return {"sc", "start", std::string(kNomeServicoWindows)}; }

std::string parametrosRunas(const std::vector<std::string>& argumentos) {
  std::string s;
  for (const auto& a : argumentos) {
    if (!s.empty()) s += ' ';
    s += '"';
    std::size_t barras = 0;
    for (char c : a) {
      if (c == '\\') {
        ++barras;
        continue;
      }
      // Backslashes count only before a quote: doubled there, and the quote itself escaped.
      s.append(c == '"' ? 2 * barras + 1 : barras, '\\');
      barras = 0;
      s += c;
    }
    // Doubled before the closing quote so it is not escaped.
    s.append(2 * barras, '\\');
    s += '"';
  }
  return s;
}

std::string comandoTabelaPowerShell(TabelaSistema t) {
  switch (t) {
    case TabelaSistema::processos:
      return "Get-Process | Select-Object Id,ProcessName,CPU,WorkingSet64,Responding | ConvertTo-Csv -NoTypeInformation";
    case TabelaSistema::servicos:
      return "Get-WmiObject Win32_Service | Select-Object Name,DisplayName,State,StartMode,ExitCode | "
             "ConvertTo-Csv -NoTypeInformation";
    case TabelaSistema::dispositivos:
      // Devices, and any value outside the listed cases, fall through to the Win32_PnPEntity query
      // below.
      break;
  }
  return "Get-WmiObject Win32_PnPEntity | Select-Object Name,PNPClass,Manufacturer,Status,ConfigManagerErrorCode | "
         "ConvertTo-Csv -NoTypeInformation";
}

std::vector<std::string> comandoPsCSV(std::string_view comando) {
  // The UTF-8 output encoding is set first in the same -Command text, so the CSV comes out as
  // UTF-8 whatever the console code page.
  return {"powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
          "[Console]::OutputEncoding=[Text.Encoding]::UTF8;" + std::string(comando)};
}

std::vector<std::string> comandoTaskkill(std::int64_t pid) { return {"taskkill", "/PID", std::to_string(pid), "/F"}; }

std::vector<std::string> comandoAcaoServico(AcaoServico acao, std::string_view nome) {
  // Any action other than iniciar or parar restarts the service. -ErrorAction Stop makes a cmdlet
  // error stop the command instead of letting it continue.
  const char* cmdlet = acao == AcaoServico::iniciar ? "Start-Service"
                       : acao == AcaoServico::parar ? "Stop-Service -Force"
                                                    : "Restart-Service -Force";
  return {"powershell", "-NoProfile", "-NonInteractive", "-Command",
          std::string(cmdlet) + " -Name '" + std::string(nome) + "' -ErrorAction Stop"};
}

std::vector<std::string> comandoShutdown(Desligamento tipo, std::string_view comentario) {
  // Any type other than desligar restarts. The comment is passed as one argument after /c.
  return {"shutdown", tipo == Desligamento::desligar ? "/s" : "/r", "/t", std::to_string(kAtrasoDesligamento.count()),
          "/c", std::string(comentario)};
}

std::vector<std::string> comandoConsoleAdmin(ConsoleAdmin console, std::string_view titulo) {
  // The title takes the place where start expects a window title, so the element after it is what
  // start opens.
  std::vector<std::string> argv{"cmd", "/c", "start", std::string(titulo)};
  if (console == ConsoleAdmin::cmd) {
    argv.emplace_back("cmd.exe");
  } else {
    argv.emplace_back("powershell.exe");
    argv.emplace_back("-NoLogo");
  }
  return argv;
}

std::vector<std::string> comandoFerramentaSistema(FerramentaSistema ferramenta) {
  // Any tool other than dispositivos or tarefas opens services.msc.
  const char* alvo = ferramenta == FerramentaSistema::dispositivos ? "devmgmt.msc"
                     : ferramenta == FerramentaSistema::tarefas    ? "taskmgr.exe"
                                                                   : "services.msc";
  // The empty element fills start's title place, so alvo is not taken for a title.
  return {"cmd", "/c", "start", "", alvo};
}

}  // namespace quorva
