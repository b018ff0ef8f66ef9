// Text of the agent's windows with pango: one font map and context per window, at its DPI, shared
// by measuring and painting so that both lay text out the same way.
//
// Threads: one window's thread.
#pragma once

#include <pango/pangocairo.h>

#include <map>
#include <string_view>
#include <utility>

#include "base/posse.h"
#include "platform/ui.h"

namespace quorva {

// Asked for first; where it is not installed fontconfig gives the next family of the list.
inline constexpr const char* kFamiliasUi = "Segoe UI,Noto Sans,DejaVu Sans,sans-serif";

class TextoPango final : public Medidor {
 public:
  explicit TextoPango(int dpi);

  int largura(const FonteUi& fonte, std::string_view texto) override;
  TamanhoUi medir(const FonteUi& fonte, std::string_view texto) override;

  // The layout of `texto` in `fonte`, one line, for painting; valid until the next call.
  PangoLayout* layout(const FonteUi& fonte, std::string_view texto);

 private:
  static void liberarDescricao(PangoFontDescription* d) { pango_font_description_free(d); }
  using Descricao = PosseC<PangoFontDescription, liberarDescricao>;

  PosseC<PangoFontMap, g_object_unref> mapa_;
  PosseC<PangoContext, g_object_unref> contexto_;
  PosseC<PangoLayout, g_object_unref> layout_;  // reused: a layout per call would cost an allocation
  std::map<std::pair<int, int>, Descricao> descricoes_;
};

}  // namespace quorva
