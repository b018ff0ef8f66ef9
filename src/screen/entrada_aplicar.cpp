#include "screen/entrada_aplicar.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/utf8.h"

namespace quorva {
namespace {

constexpr double kEscalaAbsoluta = 65535.0;
constexpr std::uint32_t kMoverAbsoluto = kMouseMove | kMouseAbsolute;

double limitar01(double v) {
  if (std::isnan(v)) return 0;
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

// trunc toward zero to 32 bits; out-of-range values saturate instead of being undefined.
std::int32_t truncar32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (v <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (v >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(v));
}

// The one code point of k when k is exactly one valid code point from U+0020 to U+FFFF.
std::optional<char16_t> caractereUnico(const std::string& k) {
  if (k.empty()) return std::nullopt;
  const CodePoint cp = lerCodePoint(k, 0);
  if (!cp.valido || cp.tamanho != k.size() || cp.valor < 0x20 || cp.valor > 0xFFFF) return std::nullopt;
  return static_cast<char16_t>(cp.valor);
}

bool ehTeclaEstendida(std::int64_t c) {
  return (c >= 33 && c <= 40) || c == 44 || c == 45 || c == 46 || c == 91 || c == 92 || c == 93 || c == 111 ||
         c == 144;
}

void sendMouse(Injetor& injetor, std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t dados) {
  injetor.enviarMouse(EntradaMouse{flags, dx, dy, dados});
}

void botao(Injetor& injetor, const InputEvent& e, const EstadoTela& tela) {
  const bool desce = e.T == "d";
  std::uint32_t flag = 0;
  switch (e.B) {
    case 0: flag = desce ? kMouseLeftDown : kMouseLeftUp; break;
    case 1: flag = desce ? kMouseMiddleDown : kMouseMiddleUp; break;
    case 2: flag = desce ? kMouseRightDown : kMouseRightUp; break;
    default: return;
  }
  const PosicaoAbsoluta p = absPos(e.X, e.Y, tela, injetor);
  sendMouse(injetor, flag | kMoverAbsoluto | p.extra, p.ax, p.ay, 0);
}

void tecla(Injetor& injetor, const InputEvent& e) {
  const std::uint32_t solta = e.T == "ku" ? kKeyUp : 0;
  if (e.B == 0) {
    if (const auto c = caractereUnico(e.Key)) {
      injetor.enviarTeclado(EntradaTeclado{0, static_cast<std::uint16_t>(*c), kKeyUnicode | solta});
      return;
    }
  }
  injetor.enviarTeclado(EntradaTeclado{static_cast<std::uint16_t>(e.Code & 0xFFFF), 0,
                                       solta | (ehTeclaEstendida(e.Code) ? kKeyExtended : 0)});
}

}  // namespace

PosicaoAbsoluta absPos(double x, double y, const EstadoTela& tela, Injetor& injetor) {
  x = limitar01(x);
  y = limitar01(y);
  const Retangulo area = tela.retanguloCapturado();
  const PosicaoAbsoluta primaria{truncar32(x * kEscalaAbsoluta), truncar32(y * kEscalaAbsoluta), 0};
  if (area.esquerda >= area.direita || area.topo >= area.base) return primaria;
  const Retangulo virt = injetor.telaVirtual();
  const double cx = static_cast<double>(virt.largura());
  const double cy = static_cast<double>(virt.altura());
  if (cx < 1 || cy < 1) return primaria;
  const double px = x * static_cast<double>(area.direita - area.esquerda - 1) + static_cast<double>(area.esquerda);
  const double py = y * static_cast<double>(area.base - area.topo - 1) + static_cast<double>(area.topo);
  // A one-pixel-wide virtual screen has no span to scale over: every point is its origin.
  const auto escala = [](double p, double origem, double tamanho) {
    return tamanho <= 1 ? 0.0 : (p - origem) * kEscalaAbsoluta / (tamanho - 1);
  };
  return {truncar32(escala(px, static_cast<double>(virt.esquerda), cx)),
          truncar32(escala(py, static_cast<double>(virt.topo), cy)), kMouseVirtualDesk};
}

void applyInput(Injetor& injetor, const InputEvent& e, const EstadoTela& tela) {
  if (e.T == "m") {
    const PosicaoAbsoluta p = absPos(e.X, e.Y, tela, injetor);
    sendMouse(injetor, kMoverAbsoluto | p.extra, p.ax, p.ay, 0);
  } else if (e.T == "d" || e.T == "u") {
    botao(injetor, e, tela);
  } else if (e.T == "w") {
    sendMouse(injetor, kMouseWheel, 0, 0, e.DY > 0 ? -kWheelDelta : kWheelDelta);
  } else if (e.T == "kd" || e.T == "ku") {
    tecla(injetor, e);
  } else if (e.T == "blk") {
    injetor.bloquearEntrada(e.On);
  }
}

}  // namespace quorva
