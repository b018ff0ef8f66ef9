// A window that keeps the screen changing and says when each picture reached the X server, for the
// video tests and the glass-to-glass figures.
//
//   relogio_teste [WxH+X+Y] [QUADROS_POR_SEGUNDO]
//
// At the given rate (default 60) draws one strip of 32 cells across the window: the 16 bits of a
// frame counter, most significant first, then the 16 bits of its complement, black for 1 and white
// for 0; a reader of a decoded picture checks one half against the other and so drops a picture
// caught half-drawn. The window is override-redirect (no window manager needed). Output, one line
// each, flushed at once:
//   pronta X Y W H    mapped
//   quadro N A D      counter N (0 to 65535, then again from 0) reached the server between A and
//                     D: wall-clock times in milliseconds since 1970 with three decimals, taken
//                     before drawing and once the server had done it. On a busy machine the
//                     program may wait for a processor in between, and D - A grows.
// Ends on SIGTERM/SIGINT or when the X server goes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/posse.h"

namespace {

constexpr int kBits = 16;
constexpr int kCelulas = 2 * kBits;

int fecharDisplay(Display* d) { return XCloseDisplay(d); }
using PosseDisplay = quorva::PosseC<Display, fecharDisplay>;

volatile std::sig_atomic_t parar = 0;
void aoSinal(int) { parar = 1; }

// Cell i of the strip: bit i of the counter, then of its complement.
bool bitDaCelula(std::uint16_t contador, int i) {
  const std::uint16_t valor = i < kBits ? contador : static_cast<std::uint16_t>(~contador);
  return ((valor >> (kBits - 1 - i % kBits)) & 1U) != 0;
}

void desenhar(Display* d, Window w, GC gc, unsigned largura, unsigned altura, std::uint16_t contador) {
  const int tela = DefaultScreen(d);
  for (int i = 0; i < kCelulas; ++i) {
    // Cells share the width out to the last pixel, so that each pixel is drawn once per picture.
    const int x0 = static_cast<int>(largura * i / kCelulas);
    const int x1 = static_cast<int>(largura * (i + 1) / kCelulas);
    XSetForeground(d, gc, bitDaCelula(contador, i) ? BlackPixel(d, tela) : WhitePixel(d, tela));
    XFillRectangle(d, w, gc, x0, 0, static_cast<unsigned>(x1 - x0), altura);
  }
}

long long microssegundosUnix() {
  const auto agora = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(agora).count());
}

void linha(const std::string& texto) {
  std::fputs(texto.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, aoSinal);
  std::signal(SIGINT, aoSinal);

  PosseDisplay d(XOpenDisplay(nullptr));
  if (!d) {
    std::fprintf(stderr, "relogio_teste: sem display\n");
    return 1;
  }
  const int tela = DefaultScreen(d.get());
  int x = 0;
  int y = 0;
  unsigned largura = 1024;
  unsigned altura = 48;
  if (argc > 1) {
    const int campos = XParseGeometry(argv[1], &x, &y, &largura, &altura);
    if ((campos & (WidthValue | HeightValue)) != (WidthValue | HeightValue) || x < 0 || y < 0 || largura < kCelulas) {
      std::fprintf(stderr, "relogio_teste: geometria WxH+X+Y esperada (W de %d ou mais), veio \"%s\"\n", kCelulas,
                   argv[1]);
      return 2;
    }
  }
  const int porSegundo = argc > 2 ? std::atoi(argv[2]) : 60;
  if (porSegundo < 1 || porSegundo > 1000) {
    std::fprintf(stderr, "relogio_teste: de 1 a 1000 quadros por segundo, veio \"%s\"\n", argv[2]);
    return 2;
  }

  XSetWindowAttributes atributos{};
  atributos.override_redirect = True;
  atributos.background_pixel = WhitePixel(d.get(), tela);
  atributos.event_mask = StructureNotifyMask;
  const Window w = XCreateWindow(d.get(), RootWindow(d.get(), tela), x, y, largura, altura, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                 &atributos);
  const quorva::GuardaEscopo destruirJanela([&] { XDestroyWindow(d.get(), w); });
  const GC gc = XCreateGC(d.get(), w, 0, nullptr);
  const quorva::GuardaEscopo liberarGc([&] { XFreeGC(d.get(), gc); });
  XMapRaised(d.get(), w);
  for (XEvent e; !parar;) {
    XNextEvent(d.get(), &e);
    if (e.type == MapNotify) break;
  }
  linha("pronta " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(largura) + " " +
        std::to_string(altura));

  const auto periodo = std::chrono::nanoseconds(1000000000 / porSegundo);
  auto proximo = std::chrono::steady_clock::now();
  for (std::uint16_t contador = 0; !parar; ++contador) {
    while (XPending(d.get())) {
      XEvent e;
      XNextEvent(d.get(), &e);
    }
    const long long antes = microssegundosUnix();
    desenhar(d.get(), w, gc, largura, altura, contador);
    XSync(d.get(), False);
    const long long depois = microssegundosUnix();
    char texto[96];
    std::snprintf(texto, sizeof texto, "quadro %u %lld.%03lld %lld.%03lld", static_cast<unsigned>(contador),
                  antes / 1000, antes % 1000, depois / 1000, depois % 1000);
    linha(texto);
    // A late wake-up skips the lost ticks instead of drawing a burst.
    proximo += periodo;
    const auto acordar = std::chrono::steady_clock::now();
    if (proximo < acordar) proximo = acordar;
    std::this_thread::sleep_until(proximo);
  }
  return 0;
}
