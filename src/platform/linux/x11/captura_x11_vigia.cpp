#include "platform/linux/x11/captura_x11_vigia.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace quorva {
namespace {

bool cruza(const Retangulo& r, std::int64_t x, std::int64_t y, std::int64_t l, std::int64_t a) {
  return x < r.direita && r.esquerda < x + l && y < r.base && r.topo < y + a;
}

}  // namespace

std::unique_ptr<VigiaTelaX11> VigiaTelaX11::abrir(const AlvoX11& alvo) {
  auto laco = LacoX11::abrir(alvo);
  if (!laco) return nullptr;
  std::unique_ptr<VigiaTelaX11> v(new VigiaTelaX11(std::move(laco)));
  if (!v->laco_->executar([&](ConexaoX11& c) { v->instalar(c); })) return nullptr;
  return v;
}

void VigiaTelaX11::instalar(ConexaoX11& c) {
  Display* d = c.display();
  const Window raiz = DefaultRootWindow(d);

  const auto mudouLayout = [this](const XEvent&) { ++versaoLayout_; };
  XSelectInput(d, raiz, StructureNotifyMask);
  laco_->aoEvento(ConfigureNotify, mudouLayout);
  int eventoRandr = 0;
  int erroRandr = 0;
  if (XRRQueryExtension(d, &eventoRandr, &erroRandr)) {
    XRRSelectInput(d, raiz, RRScreenChangeNotifyMask);
    laco_->aoEvento(eventoRandr + RRScreenChangeNotify, mudouLayout);
  }

  int eventoDano = 0;
  int erroDano = 0;
  int maior = 0;
  int menor = 0;
  if (!XDamageQueryExtension(d, &eventoDano, &erroDano) || !XDamageQueryVersion(d, &maior, &menor)) return;
  // Raw rectangles: one event per drawing, nothing to acknowledge; the region the server keeps is
  // never read. The damage object lives as long as the loop's connection.
  XDamageCreate(d, raiz, XDamageReportRawRectangles);
  if (c.sincronizar()) return;
  laco_->aoEvento(eventoDano + XDamageNotify, [this](const XEvent& e) {
    const auto& dano = reinterpret_cast<const XDamageNotifyEvent&>(e);
    if (observado_ && cruza(*observado_, dano.area.x, dano.area.y, dano.area.width, dano.area.height)) sujo_ = true;
  });
  temDanos_ = true;
}

std::optional<VigiaTelaX11::Consulta> VigiaTelaX11::consultar(const Retangulo& r) {
  Consulta c;
  const bool rodou = laco_->executar([&](ConexaoX11&) {
    c.limpo = temDanos_ && observado_ == r && !sujo_;
    c.versaoLayout = versaoLayout_;
    observado_ = r;
    sujo_ = false;
  });
  if (!rodou) return std::nullopt;
  return c;
}

}  // namespace quorva
