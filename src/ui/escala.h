// Lengths given at 96 DPI scaled to the system's DPI, and the rounded rectangle the windows paint.
#pragma once

#include <array>

#include "ui/geometria.h"

namespace quorva {

// The DPI taken when a window opens; values below 96 count as 96.
class Escala {
 public:
  explicit constexpr Escala(int dpiSistema) : dpi_(dpiSistema >= 96 ? dpiSistema : 96) {}

  constexpr int dpi() const { return dpi_; }

  // n pixels at 96 DPI, rounded to the nearest pixel. 2·s(14) is s(14) doubled, not s(28): callers
  // multiply the scaled value.
  constexpr int s(int n) const { return (n * dpi_ + 48) / 96; }

 private:
  int dpi_;
};

// The pieces of a filled rounded rectangle: the painter fills both rectangles and the four ellipses
// (each 2r × 2r, given by its bounding box) with one brush, so the corners overlap consistently on
// every backend.
struct PecasArred {
  int r = 0;  // the radius after reduction
  std::array<Caixa, 2> retangulos;
  std::array<Caixa, 4> elipses;  // top left, top right, bottom left, bottom right
};

// r shrinks to h/2 when h < 2r, then to w/2 when w < 2r.
PecasArred arred(int x, int y, int w, int h, int r);

}  // namespace quorva
