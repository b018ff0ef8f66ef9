/*
 * Builds xterm command lines for admin consoles and system tools and starts them on the active
 * graphical display. abrirNoDisplay first checks that the terminal and the program after "-e" can
 * be located. It then builds the environment with ambienteDoDisplay, adds HOME, prepares the child
 * and hands it to abrirProgramaGuardado. ambienteDoDisplay uses the session's display with
 * whichever auth file holds its cookie, and otherwise falls back to the process's own DISPLAY and
 * XAUTHORITY.
 */
#include "platform/linux/posix/consoles_linux.h"

#include <algorithm>

#include "platform/linux/posix/ambiente_filho.h"
#include "platform/linux/posix/lancar_filho.h"
#include "platform/linux/posix/programa_guardado.h"

namespace quorva {
namespace {

// The program after "-e", which xterm itself would only fail to start once its window is up.
std::string programaNoTerminal(const std::vector<std::string>& argv) {
  const auto e = std::find(argv.begin(), argv.end(), "-e");
  // Empty when "-e" is absent or last; abrirNoDisplay skips an empty name.
  return e != argv.end() && e + 1 != argv.end() ? *(e + 1) : std::string();
}

bool temCookie(const std::string& arquivo, const SessaoGrafica& s, const OrigemSessaoX11& origem) {
  return lerCredencial(arquivo, s.display, origem.maquina).has_value();
}

}  // namespace

std::vector<std::string> comandoConsoleLinux(ConsoleAdmin console, const std::string& titulo, bool pwsh) {
  std::vector<std::string> argv{"xterm", "-T", titulo, "-e"};
  if (console == ConsoleAdmin::cmd) {
    argv.emplace_back("bash");
  } else if (pwsh) {
    argv.insert(argv.end(), {"pwsh", "-NoLogo"});
  } else {
    argv.insert(argv.end(), {"bash", "-l"});
  }
  return argv;
}

std::vector<std::string> comandoFerramentaLinux(FerramentaSistema ferramenta) {
  switch (ferramenta) {
    case FerramentaSistema::tarefas:
      return {"xterm", "-e", "top"};
    case FerramentaSistema::servicos:
      return {"xterm", "-e", "systemctl", "list-units", "--type=service", "--all"};
    case FerramentaSistema::dispositivos:
      // dispositivos falls out of the switch to the udevadm command below; -hold keeps the window
      // open after udevadm exits.
      break;
  }
  return {"xterm", "-hold", "-e", "udevadm", "info", "--export-db"};
}

Resultado<std::vector<std::string>> ambienteDoDisplay(const OrigemSessaoX11& origem, Sistema& sistema) {
  const auto sessao = origem.sessao ? origem.sessao() : std::nullopt;
  if (sessao && !sessao->display.empty()) {
    std::vector<std::string> ambiente{"DISPLAY=" + sessao->display};
    const auto servidor = arquivoAuthDoServidor(origem.raizProc, sessao->display, sessao->uid);
    // Without a home folder only the server's file is tried.
    const std::string doUsuario = sessao->casa.empty() ? std::string() : sessao->casa + "/.Xauthority";
    // When neither file holds the cookie, only DISPLAY is returned, with no XAUTHORITY.
    if (servidor && temCookie(*servidor, *sessao, origem)) {
      ambiente.push_back("XAUTHORITY=" + *servidor);
    } else if (!doUsuario.empty() && temCookie(doUsuario, *sessao, origem)) {
      ambiente.push_back("XAUTHORITY=" + doUsuario);
    }
    return ambiente;
  }
  auto ambiente = repassarDoAmbiente(sistema, {"DISPLAY", "XAUTHORITY"});
  const bool temDisplay = std::any_of(ambiente.begin(), ambiente.end(),
                                      [](const std::string& v) { return v.starts_with("DISPLAY=") && v.size() > 8; });
  if (!temDisplay) return Falha{"nenhuma sessão gráfica ativa"};
  return ambiente;
}

Resultado<std::unique_ptr<FerramentaAberta>> abrirNoDisplay(const std::vector<std::string>& argv,
                                                          const OrigemSessaoX11& origem, Sistema& sistema) {
  // argv must not be empty, since front() is read unconditionally.
  for (const auto& programa : {argv.front(), programaNoTerminal(argv)}) {
    if (programa.empty()) continue;
    if (auto p = localizarPrograma(programa); !p) return Falha{"não consegui executar " + programa + ": " + p.falha().texto};
  }
  auto ambiente = ambienteDoDisplay(origem, sistema);
  if (!ambiente) return ambiente.falha();
  // This HOME is the process's own, not the session user's.
  for (auto& casa : repassarDoAmbiente(sistema, {"HOME"})) ambiente->push_back(std::move(casa));
  auto programa = prepararFilho(argv, *ambiente);
  if (!programa) return programa.falha();
  return abrirProgramaGuardado(*programa);
}

}  // namespace quorva
