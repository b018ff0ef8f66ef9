// The Pintor on a cairo context: one frame of a window, text through the window's TextoPango.
#pragma once

#include <cairo.h>

#include "platform/linux/ui/texto_pango.h"
#include "platform/ui.h"

namespace quorva {

class PintorCairo final : public Pintor {
 public:
  // cr stays the caller's; the painter leaves it as it found it, clip and source aside.
  PintorCairo(cairo_t* cr, TextoPango& texto) : cr_(cr), texto_(texto) {}

  void retangulo(const RetanguloUi& r, CorArgb cor) override;
  void elipse(const RetanguloUi& r, CorArgb cor) override;
  void poligono(std::span<const PontoUi> pontos, CorArgb cor) override;
  void polilinha(std::span<const PontoUi> pontos, int largura, CorArgb cor) override;
  void texto(PontoUi origem, std::string_view texto, const FonteUi& fonte, CorArgb cor) override;
  void recorte(const RetanguloUi& r) override;
  void semRecorte() override;

 private:
  void fonte(CorArgb cor);

  cairo_t* const cr_;
  TextoPango& texto_;
};

}  // namespace quorva
