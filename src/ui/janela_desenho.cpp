/*
 * Paints the technician's strokes on the overlay window and closes that window when asked. The
 * toolkit passes the open window to aberta(). After that, pintar() maps each stroke's normalised
 * points to window coordinates with drPontoTela, using the window's origin and size as the virtual
 * screen and the captured rectangle. Until aberta() has run, pintar() draws nothing and evento()
 * ignores closing.
 */
#include "ui/janela_desenho.h"

#include "ui/ponto_tela.h"

namespace quorva {

ControleDesenho::ControleDesenho(const Desenho& desenho, Capturado capturado)
    : desenho_(desenho), capturado_(std::move(capturado)) {}

void ControleDesenho::aberta(JanelaAberta& janela) { janela_ = &janela; }

void ControleDesenho::pintar(Pintor& p) {
  if (!janela_) return;
  const PontoUi origem = janela_->origem();
  const TamanhoUi tamanho = janela_->tamanho();
  // The right and bottom edges are summed in 64 bits, so an origin near the int limit plus a width
  // cannot overflow.
  const Retangulo telaVirtual{origem.x, origem.y, std::int64_t{origem.x} + tamanho.w,
                              std::int64_t{origem.y} + tamanho.h};
  const int l = drLarguraCaneta(janela_->dpi());
  desenho_.paraCadaTraco([&](std::span<const PontoNormal> pts) {
    if (pts.empty()) return;
    // This is fetched once for each non-empty stroke, so a capture that changes during a repaint
    // affects only the strokes after it.
    const Retangulo capturado = capturado_();
    if (pts.size() == 1) {
      const Ponto c = drPontoTela(capturado, telaVirtual, pts.front());
      // The box starts l pixels up and left of the centre and is 2l wide: at 96 DPI, l is 5 and
      // the dot fills a 10 by 10 box around c.
      p.elipse({c.x - l, c.y - l, 2 * l, 2 * l}, corTraco);
      return;
    }
    pontos_.clear();
    for (const PontoNormal& n : pts) {
      const Ponto q = drPontoTela(capturado, telaVirtual, n);
      pontos_.push_back({q.x, q.y});
    }
    p.polilinha(pontos_, l, corTraco);
  });
}

void ControleDesenho::evento(const EventoUi& e) {
  if (e.tipo == EventoUi::Tipo::fechar && janela_) janela_->fechar();
}

OpcoesJanela desenhoOpcoesJanela() {
  OpcoesJanela o;
  o.tipo = TipoJanelaUi::sobreposicao;
  return o;
}

}  // namespace quorva
