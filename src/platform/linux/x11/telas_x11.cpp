/*
 * Reads the geometry of an X screen: the active RandR 1.5 monitors when the server has them,
 * otherwise the root window's size. TelasX11 wraps this in a fresh connection to the current
 * desktop on each call.
 */
#include "platform/linux/x11/telas_x11.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <utility>

#include "base/posse.h"
#include "platform/linux/x11/conexao_x11.h"

namespace quorva {
namespace {

// XRRGetMonitors exists from RandR 1.5 on, so version 1.4 is refused and 2.0 is accepted.
bool temMonitoresRandr(Display* d) {
  int evento = 0;
  int erro = 0;
  int maior = 0;
  int menor = 0;
  return XRRQueryExtension(d, &evento, &erro) && XRRQueryVersion(d, &maior, &menor) &&
         (maior > 1 || (maior == 1 && menor >= 5));
}

using Monitores = PosseC<XRRMonitorInfo, XRRFreeMonitors>;

Monitores monitoresAtivos(Display* d, int& n) {
  // Zeroed first, so callers' loops run no times when RandR is missing.
  n = 0;
  if (!temMonitoresRandr(d)) return nullptr;
  return Monitores(XRRGetMonitors(d, DefaultRootWindow(d), True, &n));
}

}  // namespace

Retangulo telaInteiraX11(Display* d) {
  // Asked of the server: the size cached in the Display is not updated when RandR resizes the screen.
  Window raiz = 0;
  int x = 0;
  int y = 0;
  unsigned largura = 0;
  unsigned altura = 0;
  unsigned borda = 0;
  unsigned profundidade = 0;
  if (!XGetGeometry(d, DefaultRootWindow(d), &raiz, &x, &y, &largura, &altura, &borda, &profundidade)) return {};
  // Zero size when the query fails; otherwise the root's size, anchored at the origin.
  return {0, 0, largura, altura};
}

std::vector<Retangulo> monitoresX11(Display* d) {
  int n = 0;
  const Monitores m = monitoresAtivos(d, n);
  std::vector<Retangulo> telas;
  for (int i = 0; m && i < n; ++i) {
    const XRRMonitorInfo& mi = m.get()[i];
    // Widened to 64 bits before adding, so x + width cannot overflow int. A 1280-wide monitor at x
    // 1920 ends at 3200.
    telas.push_back({mi.x, mi.y, std::int64_t{mi.x} + mi.width, std::int64_t{mi.y} + mi.height});
  }
  if (telas.empty()) telas.push_back(telaInteiraX11(d));
  return telas;
}

Retangulo monitorPrimarioX11(Display* d) {
  int n = 0;
  const Monitores m = monitoresAtivos(d, n);
  if (!m || n == 0) return telaInteiraX11(d);
  const XRRMonitorInfo* primario = std::find_if(m.get(), m.get() + n, [](const XRRMonitorInfo& i) { return i.primary; });
  // When no monitor is marked primary, the first in the server's order stands in.
  if (primario == m.get() + n) primario = m.get();
  return {primario->x, primario->y, std::int64_t{primario->x} + primario->width,
          std::int64_t{primario->y} + primario->height};
}

Retangulo primariaX11(Display* d) {
  const Retangulo p = monitorPrimarioX11(d);
  // Keeps the size and moves it to the origin: {1920, 0, 3200, 1024} becomes {0, 0, 1280, 1024}.
  return {0, 0, p.largura(), p.altura()};
}

TelasX11::TelasX11() : TelasX11(OrigemSessaoX11::doSistema()) {}

TelasX11::TelasX11(OrigemSessaoX11 origem) : origem_(std::move(origem)) {}

std::vector<Retangulo> TelasX11::monitores() {
  const AlvoX11 alvo = resolverAlvo(origem_);
  if (alvo.display.empty()) return {};
  const auto conexao = ConexaoX11::abrir(alvo.display, alvo.credencial);
  if (!conexao) return {};
  auto telas = monitoresX11(conexao->display());
  // Checked after the query, so a server lost midway yields an empty list and not whatever
  // monitoresX11 built on a dead connection.
  if (conexao->perdida()) return {};
  return telas;
}

}  // namespace quorva
