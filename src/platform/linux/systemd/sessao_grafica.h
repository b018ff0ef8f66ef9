// Where the desktop is: the X display of the active graphical session and the credential its
// X server accepts.
//
// The login manager (sd-login) names the active session of seat0, its display and its user; the
// display manager's greeter is the logon screen. The credential comes from the X server's own -auth
// file (found from the server process's command line) or else the user's ~/.Xauthority. Without a
// known session the process's own DISPLAY is used with Xlib's own credential search (XAUTHORITY),
// which is how a bare Xvfb is reached.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/x11/conexao_x11.h"

namespace quorva {

// The active graphical (X11) session of seat0.
struct SessaoGrafica {
  std::string display;  // ":0"
  uid_t uid = 0;        // its user (the greeter's user at the logon screen)
  std::string casa;     // that user's home folder
  bool entrada = false;  // the display manager's greeter: nobody has logged on yet
};

// A display and the credential to offer it; none means Xlib's own search.
struct AlvoX11 {
  std::string display;
  std::optional<CredencialX11> credencial;
  bool operator==(const AlvoX11&) const = default;
};

// ":0", ":0.1", "host:0" → "0"; empty when the name has no display number.
std::string numeroDisplay(const std::string& display);

// The display to attach to: the session's, or else the process's.
std::string displayAlvo(const std::optional<SessaoGrafica>& sessao, const std::string& displayProcesso);

// The -auth file of the X server of `display`, from the command lines under raizProc ("/proc").
// Only a server run by root or by the session's user counts: anyone can start a process whose
// command line looks like a server's.
std::optional<std::string> arquivoAuthDoServidor(const std::string& raizProc, const std::string& display,
                                                 uid_t usuarioSessao);

// An Xauthority file holds a few entries of some tens of bytes each; 1 MiB is tens of thousands of
// them, and bounds what a file its user controls makes the agent read.
inline constexpr std::size_t kMaximoXauthority = 1024 * 1024;

// The MIT-MAGIC-COOKIE-1 entry of `arquivo` (an Xauthority file) for `display` on this host
// (`maquina`, the node name) or for any host. Only a regular file (no link in its last element,
// no FIFO, no device) of at most kMaximoXauthority bytes is read; it is never waited on.
std::optional<CredencialX11> lerCredencial(const std::string& arquivo, const std::string& display,
                                           const std::string& maquina);

// The credential of the session's display: its server's -auth file, else the user's ~/.Xauthority.
std::optional<CredencialX11> credencialDaSessao(const SessaoGrafica& s, const std::string& raizProc,
                                                const std::string& maquina);

// The sources the resolution reads; doSistema() is the real machine, the others serve tests and
// tools that name their display.
struct OrigemSessaoX11 {
  std::function<std::optional<SessaoGrafica>()> sessao;
  std::string raizProc = "/proc";
  std::string displayProcesso;
  std::string maquina;

  // sd-login, /proc, $DISPLAY and this host's name.
  static OrigemSessaoX11 doSistema();
  // No session manager: always `display`, with Xlib's own credential search.
  static OrigemSessaoX11 soDisplay(std::string display);
};

// The target for the session answer already read from origem.sessao (display, then credential).
AlvoX11 alvoPara(const std::optional<SessaoGrafica>& sessao, const OrigemSessaoX11& origem);

// The whole resolution: asks origem.sessao, then alvoPara.
AlvoX11 resolverAlvo(const OrigemSessaoX11& origem);

}  // namespace quorva
