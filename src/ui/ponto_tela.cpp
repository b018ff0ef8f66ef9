/*
 * Turns a normalised point into overlay window coordinates and gives the pen width for a DPI.
 * drPontoTela scales into the captured rectangle and shifts by the virtual screen's top-left
 * corner, or scales over the whole virtual screen when nothing is captured. truncar and paraInt
 * bound each step so no cast overflows.
 */
#include "ui/ponto_tela.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorva {
namespace {

// Truncation toward zero, like the cast, but defined for every double.
std::int64_t truncar(double v) {
  if (std::isnan(v)) return 0;
  constexpr double limite = 1e15;  // well inside int64 and exact in a double
  return static_cast<std::int64_t>(std::clamp(v, -limite, limite));
}

int paraInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

Ponto drPontoTela(const Retangulo& capturado, const Retangulo& telaVirtual, PontoNormal p) {
  const Retangulo& c = capturado;
  if (c.esquerda < c.direita && c.topo < c.base) {
    // The span is width minus one so 1 reaches the last pixel: with a capture from 0 to 1920, x =
    // 1 gives 1919.
    const double x = p.x * static_cast<double>(c.direita - c.esquerda - 1) + static_cast<double>(c.esquerda);
    const double y = p.y * static_cast<double>(c.base - c.topo - 1) + static_cast<double>(c.topo);
    return {paraInt(truncar(x) - telaVirtual.esquerda), paraInt(truncar(y) - telaVirtual.topo)};
  }
  return {paraInt(truncar(p.x * static_cast<double>(telaVirtual.largura()))),
          paraInt(truncar(p.y * static_cast<double>(telaVirtual.altura())))};
}

// 120 DPI gives 600 / 96, which is 6; anything below 96 is raised to 96 and gives 5.
int drLarguraCaneta(int dpi) { return std::max(dpi, 96) * 5 / 96; }

}  // namespace quorva
