/*
 * Keeps one pango context at the window's DPI, with metric hinting on, and one reused layout.
 * Every measurement or paint sets a cached font description and the text on that single layout, so
 * the sizes measured are the sizes painted.
 */
#include "platform/linux/ui/texto_pango.h"

#include <cairo.h>

#include <string>

namespace quorva {
namespace {

void liberarOpcoes(cairo_font_options_t* o) { cairo_font_options_destroy(o); }

}  // namespace

TextoPango::TextoPango(int dpi)
    : mapa_(pango_cairo_font_map_new()),
      contexto_(pango_font_map_create_context(mapa_.get())),
      layout_(pango_layout_new(contexto_.get())) {
  // Points become pixels at this DPI: 9 points at 96 DPI are 12 pixels.
  pango_cairo_context_set_resolution(contexto_.get(), dpi);
  // Whole-pixel advances: what is measured is where painting puts the next glyph.
  PosseC<cairo_font_options_t, liberarOpcoes> opcoes(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(opcoes.get(), CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(opcoes.get(), CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(contexto_.get(), opcoes.get());
  // Tells the context its options changed, so layouts made from it pick them up.
  pango_context_changed(contexto_.get());
  // A line break is a character of the line, never a second line.
  pango_layout_set_single_paragraph_mode(layout_.get(), TRUE);
}

PangoLayout* TextoPango::layout(const FonteUi& fonte, std::string_view texto) {
  // Descriptions are cached by point size and weight. The first use of a pair builds its
  // description, and later uses reuse it.
  auto& d = descricoes_[{fonte.pontos, fonte.peso}];
  if (!d) {
    d.reset(pango_font_description_new());
    pango_font_description_set_family(d.get(), kFamiliasUi);
    pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(fonte.peso));
    pango_font_description_set_size(d.get(), fonte.pontos * PANGO_SCALE);
  }
  pango_layout_set_font_description(layout_.get(), d.get());
  pango_layout_set_text(layout_.get(), texto.data(), static_cast<int>(texto.size()));
  return layout_.get();
}

int TextoPango::largura(const FonteUi& fonte, std::string_view texto) { return medir(fonte, texto).w; }

TamanhoUi TextoPango::medir(const FonteUi& fonte, std::string_view texto) {
  PangoRectangle logico{};
  // Uses the logical extents, the box the text occupies including line spacing, rather than the
  // ink.
  pango_layout_get_pixel_extents(layout(fonte, texto), nullptr, &logico);
  return {logico.width, logico.height};
}

}  // namespace quorva
