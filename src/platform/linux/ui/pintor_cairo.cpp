/*
 * Implements the Pintor primitives on a cairo context. Each primitive sets its colour as the
 * source, builds a path and fills or strokes it, and the fill or stroke consumes that path. Text
 * goes through the window's TextoPango layout, so painted text lays out as measured text does.
 */
#include "platform/linux/ui/pintor_cairo.h"

#include <numbers>

namespace quorva {

// Unpacks ARGB with alpha in the top byte, then red, green and blue: 0xFF202124 is opaque with red
// at 0x20 / 255.
void PintorCairo::fonte(CorArgb cor) {
  cairo_set_source_rgba(cr_, ((cor >> 16) & 0xFF) / 255.0, ((cor >> 8) & 0xFF) / 255.0, (cor & 0xFF) / 255.0,
                        ((cor >> 24) & 0xFF) / 255.0);
}

void PintorCairo::retangulo(const RetanguloUi& r, CorArgb cor) {
  if (r.w <= 0 || r.h <= 0) return;
  fonte(cor);
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
  cairo_fill(cr_);
}

void PintorCairo::elipse(const RetanguloUi& r, CorArgb cor) {
  if (r.w <= 0 || r.h <= 0) return;
  fonte(cor);
  cairo_save(cr_);
  // A unit circle scaled to the rectangle makes the ellipse. The transform is restored before
  // filling, so the fill keeps the stretched path without stretching anything after it.
  cairo_translate(cr_, r.x + r.w / 2.0, r.y + r.h / 2.0);
  cairo_scale(cr_, r.w / 2.0, r.h / 2.0);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr_);
  cairo_fill(cr_);
}

void PintorCairo::poligono(std::span<const PontoUi> pontos, CorArgb cor) {
  if (pontos.size() < 3) return;
  fonte(cor);
  // The even-odd rule leaves the overlaps of a self-crossing outline unfilled. Winding, cairo's
  // default, is put back afterwards.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_move_to(cr_, pontos[0].x, pontos[0].y);
  for (std::size_t i = 1; i < pontos.size(); ++i) cairo_line_to(cr_, pontos[i].x, pontos[i].y);
  cairo_close_path(cr_);
  cairo_fill(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void PintorCairo::polilinha(std::span<const PontoUi> pontos, int largura, CorArgb cor) {
  if (pontos.empty()) return;
  fonte(cor);
  // A width of zero or less draws a one-pixel line.
  cairo_set_line_width(cr_, largura <= 0 ? 1 : largura);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  // Round joins of a few pixels need no finer arcs than half a pixel; cairo's default tenth of a
  // pixel makes many times the edges to fill.
  cairo_set_tolerance(cr_, 0.5);
  cairo_move_to(cr_, pontos[0].x, pontos[0].y);
  // One point: a zero-length segment, which a round cap draws as a dot.
  if (pontos.size() == 1) cairo_line_to(cr_, pontos[0].x, pontos[0].y);
  for (std::size_t i = 1; i < pontos.size(); ++i) cairo_line_to(cr_, pontos[i].x, pontos[i].y);
  cairo_stroke(cr_);
}

void PintorCairo::texto(PontoUi origem, std::string_view texto, const FonteUi& fonte, CorArgb cor) {
  if (texto.empty()) return;
  this->fonte(cor);
  PangoLayout* layout = texto_.layout(fonte, texto);
  cairo_move_to(cr_, origem.x, origem.y);
  pango_cairo_show_layout(cr_, layout);
  // Clears the current point that move_to left, so it cannot start the next path.
  cairo_new_path(cr_);
}

void PintorCairo::recorte(const RetanguloUi& r) {
  cairo_reset_clip(cr_);
  // Each call replaces the clip rather than narrowing it. A negative size clips to an empty area,
  // hiding everything until the next recorte or semRecorte.
  cairo_rectangle(cr_, r.x, r.y, r.w > 0 ? r.w : 0, r.h > 0 ? r.h : 0);
  cairo_clip(cr_);
}

void PintorCairo::semRecorte() { cairo_reset_clip(cr_); }

}  // namespace quorva
