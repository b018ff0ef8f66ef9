// The sd-login side of the session resolution: the only part that needs a running login manager.
#include <sys/utsname.h>
#include <systemd/sd-login.h>

#include <cstdlib>

#include "base/posse.h"
#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/linux/posix/usuarios_linux.h"

namespace quorva {
namespace {

using TextoC = PosseC<char, std::free>;

std::string texto(const TextoC& t) { return t ? std::string(t.get()) : std::string(); }

// The active session of seat0 when it is an X11 one (a user's desktop or the greeter); nothing for
// a text console, Wayland, or a machine without logind.
std::optional<SessaoGrafica> sessaoAtivaSeat0() {
  char* bruto = nullptr;
  uid_t uid = 0;
  if (sd_seat_get_active("seat0", &bruto, &uid) < 0) return std::nullopt;
  const TextoC sessao(bruto);
  if (!sessao) return std::nullopt;

  char* tipo = nullptr;
  if (sd_session_get_type(sessao.get(), &tipo) < 0) return std::nullopt;
  if (texto(TextoC(tipo)) != "x11") return std::nullopt;

  char* classe = nullptr;
  if (sd_session_get_class(sessao.get(), &classe) < 0) return std::nullopt;
  const std::string c = texto(TextoC(classe));
  if (c != "user" && c != "greeter") return std::nullopt;

  char* display = nullptr;
  if (sd_session_get_display(sessao.get(), &display) < 0) return std::nullopt;
  SessaoGrafica s{texto(TextoC(display)), uid, casaDoUsuario(uid), c == "greeter"};
  if (s.display.empty()) return std::nullopt;
  return s;
}

}  // namespace

OrigemSessaoX11 OrigemSessaoX11::doSistema() {
  OrigemSessaoX11 o;
  o.sessao = sessaoAtivaSeat0;
  // Read once: the process never changes its environment after start.
  if (const char* d = std::getenv("DISPLAY")) o.displayProcesso = d;
  struct utsname u {};
  if (::uname(&u) == 0) o.maquina = u.nodename;
  return o;
}

}  // namespace quorva
