/*
 * A second X client for tests that competes with the agent for CLIPBOARD. The constructor opens a
 * connection, creates a 1 × 1 window and subscribes to XFixes notices about CLIPBOARD's owner on
 * the root. esperarEvento drives both esperarDono and pedir. It reads queued events until one
 * matches or the deadline passes. Replies to pedir land as properties of the client's own window,
 * and tipo, bytes and itens read them back. assumirSemResponder makes the window the owner without
 * answering requests, which pedidosRecebidos counts.
 */
#include "cliente_selecao.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "base/posse.h"

namespace quorva::teste {
namespace {

using Relogio = std::chrono::steady_clock;

// The next event of `d` that satisfies `aceita`, waiting until `prazo`; others are dropped.
template <class F>
bool esperarEvento(Display* d, Relogio::time_point prazo, XEvent& ev, F aceita) {
  // Queued events are drained first. The socket is then polled for the time left, and whatever
  // poll returns, the loop drains again and rechecks the deadline.
  for (;;) {
    while (XPending(d) > 0) {
      XNextEvent(d, &ev);
      if (aceita(ev)) return true;
    }
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
    if (falta <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(falta));
  }
}

// What XGetWindowProperty returned; dados is freed with XFree.
struct Propriedade {
  Atom tipo = None;
  int formato = 0;
  unsigned long n = 0;
  PosseC<unsigned char, XFree> dados;
};

Propriedade lerPropriedade(Display* d, Window w, Atom p) {
  Propriedade r;
  unsigned long resto = 0;
  unsigned char* bruto = nullptr;
  // Asks for up to 1 << 24 32-bit units without deleting the property. A missing property gives
  // type None and format 0, which bytes() and itens() turn into empty results.
  XGetWindowProperty(d, w, p, 0, 1 << 24, False, AnyPropertyType, &r.tipo, &r.formato, &r.n, &resto, &bruto);
  r.dados.reset(bruto);
  return r;
}

}  // namespace

ClienteSelecao::ClienteSelecao(const std::string& display) : conexao_(ConexaoX11::abrir(display)) {
  if (!conexao_) throw std::runtime_error("ClienteSelecao: sem conexão com " + display);
  Display* d = conexao_->display();
  // The unmapped 1 × 1 window is both the requestor of conversions and, in assumirSemResponder,
  // the owner.
  janela_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  clipboard_ = XInternAtom(d, "CLIPBOARD", False);
  int erro = 0;
  // eventoFixes_ is the extension's event base; XFixes event codes are offsets from it.
  if (!XFixesQueryExtension(d, &eventoFixes_, &erro)) throw std::runtime_error("ClienteSelecao: sem XFixes");
  int maior = 0;
  int menor = 0;
  // XFixes expects the version to be negotiated before its other requests are used.
  XFixesQueryVersion(d, &maior, &menor);
  // Notices come for a new owner, for the owner's window being destroyed and for the owner's
  // client closing.
  XFixesSelectSelectionInput(d, DefaultRootWindow(d), clipboard_,
                             XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  // The sync makes the subscription take effect before the constructor returns, so no later change
  // is missed.
  XSync(d, False);
}

unsigned long ClienteSelecao::atomo(const std::string& nome) {
  return XInternAtom(conexao_->display(), nome.c_str(), False);
}

void ClienteSelecao::esquecerMudancas() {
  Display* d = conexao_->display();
  // The sync makes the server send every notice caused so far, so the loop below drops all of
  // them.
  XSync(d, False);
  XEvent ev;
  const int tipo = eventoFixes_ + XFixesSelectionNotify;
  while (XCheckTypedEvent(d, tipo, &ev)) {
  }
}

bool ClienteSelecao::esperarDono(bool comDono) {
  XEvent ev;
  const int tipo = eventoFixes_ + XFixesSelectionNotify;
  return esperarEvento(conexao_->display(), Relogio::now() + std::chrono::seconds(10), ev, [&](const XEvent& e) {
    // With comDono false, only a notice whose owner became None is accepted.
    return e.type == tipo && (reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).owner != None) == comDono;
  });
}

std::optional<unsigned long> ClienteSelecao::pedir(unsigned long alvo, unsigned long propriedade) {
  Display* d = conexao_->display();
  XConvertSelection(d, clipboard_, alvo, propriedade, janela_, CurrentTime);
  XEvent ev;
  // Only the SelectionNotify for this target ends the wait.
  if (!esperarEvento(d, Relogio::now() + std::chrono::seconds(10), ev, [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.target == alvo;
      })) {
    return std::nullopt;
  }
  return ev.xselection.property;
}

unsigned long ClienteSelecao::tipo(unsigned long propriedade) {
  return lerPropriedade(conexao_->display(), janela_, propriedade).tipo;
}

std::string ClienteSelecao::bytes(unsigned long propriedade) {
  const auto p = lerPropriedade(conexao_->display(), janela_, propriedade);
  // Only 8-bit data is read as bytes; for 8-bit data n counts bytes.
  if (p.formato != 8) return {};
  return std::string(reinterpret_cast<const char*>(p.dados.get()), p.n);
}

std::vector<long> ClienteSelecao::itens(unsigned long propriedade) {
  const auto p = lerPropriedade(conexao_->display(), janela_, propriedade);
  if (p.formato != 32) return {};
  // Xlib hands format-32 data back as an array of long, one per item.
  const auto* v = reinterpret_cast<const long*>(p.dados.get());
  return std::vector<long>(v, v + p.n);
}

void ClienteSelecao::escreverItens(unsigned long propriedade, unsigned long tipo, const std::vector<long>& itens) {
  // Format 32 likewise takes its items as long values.
  XChangeProperty(conexao_->display(), janela_, propriedade, tipo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(itens.data()), static_cast<int>(itens.size()));
}

int ClienteSelecao::pedidosRecebidos() {
  Display* d = conexao_->display();
  // After the sync, every SelectionRequest sent so far is in the queue; they are counted and
  // dropped unanswered.
  XSync(d, False);
  int n = 0;
  XEvent ev;
  while (XCheckTypedEvent(d, SelectionRequest, &ev)) ++n;
  return n;
}

void ClienteSelecao::assumirSemResponder(const std::string& classe) {
  Display* d = conexao_->display();
  std::string nome = classe;
  // XClassHint's fields are char*, so they point into a modifiable copy; name and class are the
  // same string.
  XClassHint dica{nome.data(), nome.data()};
  XSetClassHint(d, janela_, &dica);
  // The pid is a long because format-32 property data is passed as long.
  const long pid = ::getpid();
  XChangeProperty(d, janela_, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSetSelectionOwner(d, clipboard_, janela_, CurrentTime);
  XSync(d, False);
}

}  // namespace quorva::teste
