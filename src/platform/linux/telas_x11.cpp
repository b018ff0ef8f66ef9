/*
 * Lists an X server's monitors as rectangles, opening a new connection on each call. It asks RandR
 * 1.5 or later for the active monitors and falls back to the default screen's full size. If the
 * connection was lost at any point during these queries, the result is empty rather than partial.
 */
#include "platform/linux/telas_x11.h"

#include <X11/extensions/Xrandr.h>

#include <utility>

#include "base/posse.h"

#include "platform/linux/conexao_x11.h"

namespace quorva {
namespace {

bool temMonitoresRandr(Display* d) {
  int evento = 0;
  int erro = 0;
  int maior = 0;
  int menor = 0;
  // Monitor queries exist from RandR 1.5: version 1.4 fails, while 1.5 or 2.0 passes.
  return XRRQueryExtension(d, &evento, &erro) && XRRQueryVersion(d, &maior, &menor) &&
         (maior > 1 || (maior == 1 && menor >= 5));
}

}  // namespace

TelasX11::TelasX11(std::string display) : display_(std::move(display)) {}

std::vector<Retangulo> TelasX11::monitores() {
  const auto conexao = ConexaoX11::abrir(display_);
  if (!conexao) return {};
  Display* d = conexao->display();

  std::vector<Retangulo> telas;
  if (temMonitoresRandr(d)) {
    int n = 0;
    const PosseC<XRRMonitorInfo, XRRFreeMonitors> m(XRRGetMonitors(d, DefaultRootWindow(d), True, &n));
    for (int i = 0; m && i < n; ++i) {
      const XRRMonitorInfo& mi = m.get()[i];
      // The last two values are the far edges, widened to 64 bits before adding: x 1920 with width
      // 1280 gives 3200.
      telas.push_back({mi.x, mi.y, std::int64_t{mi.x} + mi.width, std::int64_t{mi.y} + mi.height});
    }
  }
  if (telas.empty()) {
    const Screen* tela = DefaultScreenOfDisplay(d);
    telas.push_back({0, 0, WidthOfScreen(tela), HeightOfScreen(tela)});
  }
  // Checked only after all the queries, so a server that went away partway through yields nothing
  // rather than half a list.
  if (conexao->perdida()) return {};
  return telas;
}

}  // namespace quorva
