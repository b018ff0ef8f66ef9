/*
 * Watches the root window's substructure events on its own X connection, and reads the _NET_WM_PID
 * of the first mapped window whose title matches. The constructor opens the connection and sets
 * the event mask, so only windows mapped after construction are seen. esperarJanela first drains
 * queued events, then sleeps on the connection's socket until more arrive or the deadline passes.
 */
#include "support/janelas_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <stdexcept>

#include "platform/linux/x11/propriedade_x11.h"

namespace quorva::teste {
namespace {

using Relogio = std::chrono::steady_clock;

std::optional<std::string> titulo(Display* d, Window w) {
  XTextProperty p{};
  // A window without WM_NAME gives no title, so it never matches.
  if (XGetWMName(d, w, &p) == 0 || p.value == nullptr) return std::nullopt;
  std::string t(reinterpret_cast<const char*>(p.value), p.nitems);
  XFree(p.value);
  return t;
}

std::optional<pid_t> pidDaJanela(Display* d, Window w) {
  const auto p = lerPropriedadeX11(d, w, XInternAtom(d, "_NET_WM_PID", False), 1, XA_CARDINAL);
  // Only one 32-bit CARDINAL is accepted; Xlib returns format-32 data as longs, hence the unsigned
  // long read.
  if (!p || !p->dados || p->formato != 32 || p->itens != 1) return std::nullopt;
  return static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(p->dados.get()));
}

}  // namespace

struct JanelasX11::Conexao {
  Display* d = nullptr;
  ~Conexao() {
    if (d != nullptr) XCloseDisplay(d);
  }
};

JanelasX11::JanelasX11(const std::string& display) : x_(std::make_unique<Conexao>()) {
  x_->d = XOpenDisplay(display.c_str());
  if (x_->d == nullptr) throw std::runtime_error("não consegui conectar a " + display);
  XSelectInput(x_->d, DefaultRootWindow(x_->d), SubstructureNotifyMask);
  // XSync makes the server apply the event mask before the constructor returns, so a window mapped
  // right afterwards is not missed.
  XSync(x_->d, False);
}

JanelasX11::~JanelasX11() = default;

std::optional<pid_t> JanelasX11::esperarJanela(const std::string& nome, std::chrono::milliseconds limite) {
  Display* d = x_->d;
  const auto fim = Relogio::now() + limite;
  for (;;) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify) continue;
      // A matching window without a usable _NET_WM_PID ends the wait with nullopt instead of
      // continuing.
      if (titulo(d, e.xmap.window) == nome) return pidDaJanela(d, e.xmap.window);
    }
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
    if (resta <= 0) return std::nullopt;
    // poll wakes when bytes reach the socket, and XPending then queues them as events on the next
    // pass.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(resta));
  }
}

}  // namespace quorva::teste
