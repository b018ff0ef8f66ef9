/*
 * Cuts a filled rounded rectangle into two overlapping rectangles and four corner ellipses,
 * shrinking the radius to fit small boxes.
 */
#include "ui/escala.h"

namespace quorva {

PecasArred arred(int x, int y, int w, int h, int r) {
  if (h < 2 * r) r = h / 2;
  if (w < 2 * r) r = w / 2;
  const int d = 2 * r;
  PecasArred p;
  p.r = r;
  p.retangulos = {Caixa{x + r, y, w - d, h}, Caixa{x, y + r, w, h - d}};
  p.elipses = {Caixa{x, y, d, d}, Caixa{x + w - d, y, d, d}, Caixa{x, y + h - d, d, d},
               Caixa{x + w - d, y + h - d, d, d}};
  return p;
}

}  // namespace quorva
