// A window for tests of the screen and input paths on an X display.
//
//   janela_teste [WxH+X+Y]
//
// Covers the whole screen (or the given geometry, in root coordinates) with a grid of solid colour
// cells whose colour depends only on the cell's place on the screen, so that a captured frame can
// be checked point by point (formula in corDaCelula; tests/e2e/janela.mjs repeats it). The window
// is override-redirect (no window manager needed) and takes the keyboard focus. One line on
// standard output per event, flushed at once, for tests that wait for lines:
//   pronta X Y W H                 mapped, drawn and focused
//   botao N x=X y=Y raiz=RX,RY     button N pressed (4 and 5: wheel up and down)
//   solto N x=X y=Y raiz=RX,RY     button N released
//   movimento x=X y=Y raiz=RX,RY   the pointer moved
//   tecla KEYSYM TEXT              key pressed: the keysym's name and the UTF-8 text it types,
//                                  control characters left out
// Ends on SIGTERM/SIGINT or when the X server goes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/posse.h"

namespace {

constexpr int kCelula = 160;
constexpr int kNiveis[3] = {0, 128, 255};

// 27 colours from three levels per channel; 7 and 11 are coprime with 27, so the cells of a row
// (and of a column) do not repeat for 27 cells: the two halves of a wide screen differ.
unsigned long corDaCelula(int coluna, int linha) {
  const int indice = (coluna * 7 + linha * 11) % 27;
  const unsigned long r = kNiveis[indice % 3];
  const unsigned long g = kNiveis[(indice / 3) % 3];
  const unsigned long b = kNiveis[indice / 9];
  return (r << 16) | (g << 8) | b;
}

struct Geometria {
  int x = 0;
  int y = 0;
  unsigned largura = 0;
  unsigned altura = 0;
};

int fecharDisplay(Display* d) { return XCloseDisplay(d); }
using PosseDisplay = quorva::PosseC<Display, fecharDisplay>;
int fecharIm(XIM im) { return XCloseIM(im); }
using PosseIm = std::unique_ptr<std::remove_pointer_t<XIM>, quorva::LiberadorC<fecharIm>>;
void destruirIc(XIC ic) { XDestroyIC(ic); }
using PosseIc = std::unique_ptr<std::remove_pointer_t<XIC>, quorva::LiberadorC<destruirIc>>;

volatile std::sig_atomic_t parar = 0;
void aoSinal(int) { parar = 1; }

void linha(const std::string& texto) {
  std::fputs(texto.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void desenhar(Display* d, Window w, GC gc, const Geometria& g) {
  for (int y0 = g.y - (g.y % kCelula); y0 < g.y + static_cast<int>(g.altura); y0 += kCelula) {
    for (int x0 = g.x - (g.x % kCelula); x0 < g.x + static_cast<int>(g.largura); x0 += kCelula) {
      XSetForeground(d, gc, corDaCelula(x0 / kCelula, y0 / kCelula));
      XFillRectangle(d, w, gc, x0 - g.x, y0 - g.y, kCelula, kCelula);
    }
  }
  XFlush(d);
}

template <class Evento>
std::string posicao(const Evento& e) {
  return "x=" + std::to_string(e.x) + " y=" + std::to_string(e.y) + " raiz=" + std::to_string(e.x_root) + "," +
         std::to_string(e.y_root);
}

std::string botao(const char* nome, const XButtonEvent& e) {
  return std::string(nome) + " " + std::to_string(e.button) + " " + posicao(e);
}

std::string tecla(XIC ic, XKeyEvent& e) {
  char texto[64];
  KeySym ks = NoSymbol;
  Status st = 0;
  int n = Xutf8LookupString(ic, &e, texto, sizeof texto - 1, &ks, &st);
  if (st != XLookupChars && st != XLookupBoth) n = 0;
  const char* nome = ks != NoSymbol ? XKeysymToString(ks) : nullptr;
  // Control characters (Return's CR, Tab, BackSpace) would break the line; the keysym names them.
  std::string imprimivel;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c >= 0x20 && c != 0x7f) imprimivel += texto[i];
  }
  return std::string("tecla ") + (nome ? nome : "NoSymbol") + " " + imprimivel;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, aoSinal);
  std::signal(SIGINT, aoSinal);
  // The input method converts to UTF-8 only under a locale that X supports.
  if (!std::setlocale(LC_ALL, "") || !XSupportsLocale()) std::setlocale(LC_ALL, "C.UTF-8");
  XSetLocaleModifiers("");

  PosseDisplay d(XOpenDisplay(nullptr));
  if (!d) {
    std::fprintf(stderr, "janela_teste: sem display\n");
    return 1;
  }
  const int tela = DefaultScreen(d.get());
  const Window raiz = RootWindow(d.get(), tela);
  Geometria g{0, 0, static_cast<unsigned>(DisplayWidth(d.get(), tela)), static_cast<unsigned>(DisplayHeight(d.get(), tela))};
  if (argc > 1) {
    const int campos = XParseGeometry(argv[1], &g.x, &g.y, &g.largura, &g.altura);
    if ((campos & (WidthValue | HeightValue)) != (WidthValue | HeightValue) || g.x < 0 || g.y < 0) {
      std::fprintf(stderr, "janela_teste: geometria WxH+X+Y esperada, veio \"%s\"\n", argv[1]);
      return 2;
    }
  }

  XSetWindowAttributes atributos{};
  atributos.override_redirect = True;
  atributos.background_pixel = BlackPixel(d.get(), tela);
  atributos.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask;
  const Window w = XCreateWindow(d.get(), raiz, g.x, g.y, g.largura, g.altura, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &atributos);
  const quorva::GuardaEscopo destruirJanela([&] { XDestroyWindow(d.get(), w); });
  const GC gc = XCreateGC(d.get(), w, 0, nullptr);
  const quorva::GuardaEscopo liberarGc([&] { XFreeGC(d.get(), gc); });

  PosseIm im(XOpenIM(d.get(), nullptr, nullptr, nullptr));
  PosseIc ic(im ? XCreateIC(im.get(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w,
                            XNFocusWindow, w, nullptr)
                : nullptr);
  if (!ic) {
    std::fprintf(stderr, "janela_teste: sem método de entrada\n");
    return 1;
  }
  XSetICFocus(ic.get());

  XMapRaised(d.get(), w);

  const int fd = ConnectionNumber(d.get());
  bool pronta = false;
  while (!parar) {
    if (!XPending(d.get())) {
      // Waits for the server without spinning; a signal interrupts the wait. A server that went
      // makes the next read end the process through Xlib's fatal-error handler.
      fd_set leitura;
      FD_ZERO(&leitura);
      FD_SET(fd, &leitura);
      select(fd + 1, &leitura, nullptr, nullptr, nullptr);
      continue;
    }
    XEvent e;
    XNextEvent(d.get(), &e);
    if (XFilterEvent(&e, None)) continue;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count != 0) break;
        desenhar(d.get(), w, gc, g);
        if (!pronta) {
          XSetInputFocus(d.get(), w, RevertToParent, CurrentTime);
          XSync(d.get(), False);
          pronta = true;
          linha("pronta " + std::to_string(g.x) + " " + std::to_string(g.y) + " " + std::to_string(g.largura) + " " +
                std::to_string(g.altura));
        }
        break;
      case ButtonPress:
        linha(botao("botao", e.xbutton));
        break;
      case ButtonRelease:
        linha(botao("solto", e.xbutton));
        break;
      case MotionNotify:
        linha("movimento " + posicao(e.xmotion));
        break;
      case KeyPress:
        linha(tecla(ic.get(), e.xkey));
        break;
      default:
        break;
    }
  }
  return 0;
}
