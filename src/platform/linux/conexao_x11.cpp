/*
 * Opens an X display connection after replacing, once per process, Xlib's fatal handlers with ones
 * that return. Each connection also registers an exit handler that only marks it lost. abrir
 * returns null when XOpenDisplay fails, and the half-built object is then freed.
 */
#include "platform/linux/conexao_x11.h"

#include <X11/Xlib.h>

#include <mutex>

namespace quorva {
namespace {

int ignorarErro(Display*, XErrorEvent*) { return 0; }

// Returning lets Xlib go on to the connection's exit handler (ConexaoX11::aoPerder), which returns too.
int ignorarPerda(Display*) { return 0; }

void instalarTratadores() {
  static std::once_flag feito;
  std::call_once(feito, [] {
    // XInitThreads must come before any other Xlib call; call_once guarantees a single
    // installation even when two threads open at once.
    XInitThreads();
    XSetErrorHandler(ignorarErro);
    XSetIOErrorHandler(ignorarPerda);
  });
}

}  // namespace

void ConexaoX11::fecharDisplay(Display* d) { XCloseDisplay(d); }

void ConexaoX11::aoPerder(Display*, void* dados) { static_cast<ConexaoX11*>(dados)->perdida_.store(true); }

std::unique_ptr<ConexaoX11> ConexaoX11::abrir(const std::string& nome) {
  instalarTratadores();
  std::unique_ptr<ConexaoX11> c(new ConexaoX11);
  c->display_.reset(XOpenDisplay(nome.empty() ? nullptr : nome.c_str()));
  if (!c->display_) return nullptr;
  // The connection object itself is the handler's data; aoPerder casts it back.
  XSetIOErrorExitHandler(c->display_.get(), &ConexaoX11::aoPerder, c.get());
  return c;
}

}  // namespace quorva
