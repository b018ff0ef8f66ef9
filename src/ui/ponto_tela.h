// Where the overlay paints a normalised point, and how thick.
#pragma once

#include "platform/telas.h"
#include "ui/desenho.h"
#include "ui/geometria.h"

namespace quorva {

// Window coordinates of p on the overlay that covers the virtual screen telaVirtual. With a captured
// monitor area (capturado non-empty) 0 and 1 land on its first and last pixel; otherwise (no capture
// yet) the point spreads over the whole virtual screen. Any double is safe: values that overflow an
// int are clamped before the conversion.
Ponto drPontoTela(const Retangulo& capturado, const Retangulo& telaVirtual, PontoNormal p);

// Pen width: 5 pixels at 96 DPI, 7 at 144.
int drLarguraCaneta(int dpi);

}  // namespace quorva
