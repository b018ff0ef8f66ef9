/*
 * Sets up a known picture on the screen for tests to read back. The constructor opens its own X
 * connection and maps an unmanaged window over `area`. It fills that window pixel by pixel with
 * padrao() taken at screen coordinates, so any screen point can be checked against a formula.
 * pintar overwrites one rectangle in a solid colour, turning screen coordinates into window
 * coordinates by subtracting the area's corner. Both the constructor and pintar end in a server
 * round trip, so the drawing is done when they return.
 */
#include "janela_teste.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>

namespace quorva::teste {

std::uint32_t JanelaTeste::padrao(std::int64_t x, std::int64_t y) {
  // Each channel comes from position alone, with 8 bits each. For example, x=3, y=2 gives red 21,
  // green 10 and blue 3 XOR 2 = 1, which is 0x150A01.
  return static_cast<std::uint32_t>(((x * 7) & 0xff) << 16 | ((y * 5) & 0xff) << 8 | ((x ^ y) & 0xff));
}

JanelaTeste::JanelaTeste(const std::string& display, const Retangulo& area)
    : conexao_(ConexaoX11::abrir(display)), area_(area) {
  if (!conexao_) throw std::runtime_error("JanelaTeste: sem conexão com " + display);
  Display* d = conexao_->display();
  XSetWindowAttributes atributos{};
  // override_redirect keeps a window manager from moving or decorating the window, so it stays
  // exactly over area.
  atributos.override_redirect = True;
  atributos.background_pixmap = None;
  const auto largura = static_cast<unsigned>(area.largura());
  const auto altura = static_cast<unsigned>(area.altura());
  janela_ = XCreateWindow(d, DefaultRootWindow(d), static_cast<int>(area.esquerda), static_cast<int>(area.topo),
                          largura, altura, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixmap, &atributos);
  XMapRaised(d, janela_);

  XImage* imagem =
      XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap, 0,
                   static_cast<char*>(std::malloc(std::size_t{largura} * altura * 4)), largura, altura, 32, 0);
  for (unsigned y = 0; y < altura; ++y) {
    for (unsigned x = 0; x < largura; ++x) XPutPixel(imagem, x, y, padrao(area.esquerda + x, area.topo + y));
  }
  const GC gc = XCreateGC(d, janela_, 0, nullptr);
  XPutImage(d, janela_, gc, imagem, 0, 0, 0, 0, largura, altura);
  XFreeGC(d, gc);
  XDestroyImage(imagem);
  // A failed synchronisation is raised as an exception, so a test never goes on against a window
  // the server rejected.
  if (Erro e = conexao_->sincronizar()) throw std::runtime_error("JanelaTeste: " + e->texto);
}

JanelaTeste::~JanelaTeste() {
  // After the connection is lost the window went with the server, so no request is sent.
  if (conexao_->perdida()) return;
  XDestroyWindow(conexao_->display(), janela_);
  XSync(conexao_->display(), False);
}

void JanelaTeste::pintar(const Retangulo& r, std::uint32_t cor) {
  Display* d = conexao_->display();
  const GC gc = XCreateGC(d, janela_, 0, nullptr);
  XSetForeground(d, gc, cor);
  // Subtracting area_'s corner turns the screen rectangle into window coordinates.
  XFillRectangle(d, janela_, gc, static_cast<int>(r.esquerda - area_.esquerda), static_cast<int>(r.topo - area_.topo),
                 static_cast<unsigned>(r.largura()), static_cast<unsigned>(r.altura()));
  XFreeGC(d, gc);
  XSync(d, False);
}

}  // namespace quorva::teste
