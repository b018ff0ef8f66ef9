// The computer's own management facilities: the process, service and device tables, ending a
// process, service actions, restart and shutdown, administrator consoles and system tools.
//
// Both backends give the tables as rows keyed by the same column names (those of the Windows
// tables, which the console's wire format follows):
//   processos:    Id, ProcessName, CPU (processor seconds), WorkingSet64 (bytes), Responding
//   servicos:     Name, DisplayName, State, StartMode, ExitCode
//   dispositivos: Name, PNPClass, Manufacturer, Status, ConfigManagerErrorCode
// A row may lack a column; readers take the empty text then.
//
// Thread rules: every member may be called from several threads at once, and each blocks until its
// work ends (at most kLimiteFerramenta for actions): never from a network callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/resultado.h"

namespace quorva {

enum class TabelaSistema { processos, servicos, dispositivos };

// One row of a table: column name → value as text.
using LinhaTabela = std::map<std::string, std::string>;

enum class AcaoServico { iniciar, parar, reiniciar };
enum class Desligamento { desligar, reiniciar };
enum class ConsoleAdmin { cmd, powershell };
enum class FerramentaSistema { dispositivos, tarefas, servicos };

// How long an action may take before it is given up and reported as failed.
inline constexpr std::chrono::seconds kLimiteFerramenta{40};
// The delay between a restart or shutdown request and its start.
inline constexpr std::chrono::seconds kAtrasoDesligamento{8};

// The outcome of an action as the panel sees it: whether it worked and the tool's words.
struct RespostaAcao {
  bool ok = false;
  std::string msg;
  bool operator==(const RespostaAcao&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const RespostaAcao& r) {
    return os << "{ok=" << r.ok << ", msg=" << r.msg << "}";
  }
};

// A console or tool opened on the user's desktop with the rights of the agent's account, owned by
// whoever asked for it (a technician's session). Destroying it ends the program and everything it
// started (the shell in a terminal, what that shell runs), without waiting for them to be gone.
// None outlives the agent process either, however the agent ends:
//   Linux: a guard process keeps the program's whole tree below it and kills it when the agent's
//   end of a pipe closes, which destroying this does and the kernel does when the agent ends.
//   Windows: the program is started suspended into a job object of its own, killed as a whole when
//   its last handle closes (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE); this holds that handle, and the
//   system closes it when the agent ends.
class FerramentaAberta {
 public:
  virtual ~FerramentaAberta() = default;
};

class FerramentasSistema {
 public:
  virtual ~FerramentasSistema() = default;
  // The rows of one table. A failure's text names its source first ("PowerShell: ..." on Windows;
  // "/proc: ...", "systemd: ...", "udev: ..." on Linux), ready for the panel.
  virtual Resultado<std::vector<LinhaTabela>> tabela(TabelaSistema t) = 0;
  // Ends the process at once (taskkill /F, SIGKILL).
  virtual RespostaAcao encerrarProcesso(std::int64_t pid) = 0;
  // Starts, stops or restarts the service and waits for the outcome. `nome` has already been
  // checked by the caller; it is passed on as data, never through a shell.
  virtual RespostaAcao acaoServico(const std::string& nome, AcaoServico acao) = 0;
  // Schedules a restart or shutdown kAtrasoDesligamento from now, announcing `comentario` to the
  // computer's users. True when the system accepted it.
  virtual bool desligar(Desligamento tipo, const std::string& comentario) = 0;
  // Opens an administrator console with this window title on the user's desktop. Returns once it
  // started; the console runs until the user closes it or the result is destroyed.
  virtual Resultado<std::unique_ptr<FerramentaAberta>> abrirConsole(ConsoleAdmin console, const std::string& titulo) = 0;
  // Opens a system tool on the user's desktop, as abrirConsole.
  virtual Resultado<std::unique_ptr<FerramentaAberta>> abrirFerramenta(FerramentaSistema ferramenta) = 0;
};

}  // namespace quorva
