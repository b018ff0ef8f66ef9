#include "platform/linux/x11/conexao_x11.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <string>
#include <unordered_map>

namespace quorva {
namespace {

// Which ConexaoX11 owns each open Display, so that the process-wide error handler can tell the
// connection that caused an error. The lock is held while an error is recorded, so a connection is
// never destroyed under the handler.
std::mutex muRegistro;
std::unordered_map<Display*, ConexaoX11*>& registro() {
  static std::unordered_map<Display*, ConexaoX11*> r;
  return r;
}

// Returning lets Xlib go on to the connection's exit handler (ConexaoX11::aoPerder), which returns too.
int ignorarPerda(Display*) { return 0; }

// XSetAuthorization is process-wide state read by XOpenDisplay: every open goes through this lock,
// and one that set a credential puts the default back before releasing it.
std::mutex muAbertura;

}  // namespace

void ConexaoX11::fecharDisplay(Display* d) { XCloseDisplay(d); }

void ConexaoX11::aoPerder(Display*, void* dados) { static_cast<ConexaoX11*>(dados)->perdida_.store(true); }

int ConexaoX11::aoErro(Display* d, void* evento) {
  const auto* e = static_cast<const XErrorEvent*>(evento);
  char texto[256] = {};
  XGetErrorText(d, e->error_code, texto, sizeof texto);
  std::string descricao = std::string("X: ") + texto + " (pedido " + std::to_string(e->request_code) + "." +
                          std::to_string(e->minor_code) + ", erro " + std::to_string(e->error_code) + ")";
  const std::lock_guard<std::mutex> l(muRegistro);
  const auto it = registro().find(d);
  if (it == registro().end()) return 0;
  const std::lock_guard<std::mutex> le(it->second->muErro_);
  it->second->ultimoErro_ = std::move(descricao);
  return 0;
}

std::unique_ptr<ConexaoX11> ConexaoX11::abrir(const std::string& nome, const std::optional<CredencialX11>& credencial) {
  static std::once_flag tratadores;
  std::call_once(tratadores, [] {
    XInitThreads();
    XSetErrorHandler([](Display* d, XErrorEvent* e) { return aoErro(d, e); });
    XSetIOErrorHandler(ignorarPerda);
  });

  std::unique_ptr<ConexaoX11> c(new ConexaoX11);
  {
    const std::lock_guard<std::mutex> l(muAbertura);
    if (credencial) {
      std::string protocolo = credencial->nome;
      std::string segredo = credencial->dados;
      XSetAuthorization(protocolo.data(), static_cast<int>(protocolo.size()), segredo.data(),
                        static_cast<int>(segredo.size()));
    }
    c->display_.reset(XOpenDisplay(nome.empty() ? nullptr : nome.c_str()));
    if (credencial) XSetAuthorization(nullptr, 0, nullptr, 0);
  }
  if (!c->display_) return nullptr;
  XSetIOErrorExitHandler(c->display_.get(), &ConexaoX11::aoPerder, c.get());
  const std::lock_guard<std::mutex> l(muRegistro);
  registro()[c->display_.get()] = c.get();
  return c;
}

ConexaoX11::~ConexaoX11() {
  if (!display_) return;
  {
    const std::lock_guard<std::mutex> l(muRegistro);
    registro().erase(display_.get());
  }
  display_.reset();
}

bool ConexaoX11::verificarPerda() {
  if (perdida()) return true;
  pollfd p{ConnectionNumber(display_.get()), POLLIN, 0};
  if (::poll(&p, 1, 0) > 0) XEventsQueued(display_.get(), QueuedAfterReading);
  return perdida();
}

Erro ConexaoX11::sincronizar() {
  XSync(display_.get(), False);
  if (perdida()) return falhou("conexão com o servidor X perdida");
  const std::lock_guard<std::mutex> l(muErro_);
  if (!ultimoErro_) return {};
  Erro e = falhou(std::move(*ultimoErro_));
  ultimoErro_.reset();
  return e;
}

}  // namespace quorva
