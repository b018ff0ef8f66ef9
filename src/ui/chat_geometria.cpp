/*
 * Computes the chat window's pixel geometry from the window's DPI: the footer regions, the opening
 * and minimum sizes, the window's corner, the send button's hover and click areas and its arrow,
 * and the input box outline. Fixed lengths are base values passed through Escala(dpi).s. The
 * functions are pure and share no state.
 */
#include "ui/chat_geometria.h"

#include "ui/escala.h"

namespace quorva {

chatRegioesRodape chatRegioes(int W, int H, int dpi) {
  const Escala e(dpi);
  chatRegioesRodape r;
  r.topoRodape = H - e.s(66);
  // The footer is s(66) tall and the s(38) box is centred in it. The box's width leaves room for
  // the s(26) button, an s(10) gap and an s(14) margin on each side. At a scale where s is the
  // identity, W = 380 gives 380 − 26 − 10 − 28 = 316 and y = H − 66 + 14.
  r.caixa = {e.s(14), r.topoRodape + (e.s(66) - e.s(38)) / 2, W - e.s(26) - e.s(10) - 2 * e.s(14), e.s(38)};
  // The field starts s(14) inside the box (2·s(14) from the client edge), is s(28) narrower than
  // the box and is centred vertically at height s(20).
  r.campo = {2 * e.s(14), r.caixa.y + (e.s(38) - e.s(20)) / 2, r.caixa.w - e.s(28), e.s(20)};
  // The button's right edge sits s(14) from W, and the button is centred on the box's vertical
  // middle.
  r.enviar = {W - e.s(14) - e.s(26), r.caixa.y + (e.s(38) - e.s(26)) / 2, e.s(26), e.s(26)};
  return r;
}

Tamanho chatTamanhoJanela(int dpi) {
  const Escala e(dpi);
  return {e.s(380), e.s(540)};
}

Tamanho chatTamanhoMinimo(int dpi) {
  const Escala e(dpi);
  return {e.s(320), e.s(380)};
}

Ponto chatPosicaoJanela(Tamanho janela, const Retangulo& areaTrabalho, Tamanho tela, int dpi) {
  const Escala e(dpi);
  if (areaTrabalho.direita != 0) {
    // Retangulo's edges are cast to int, and the window sits s(16) in from the work area's right
    // and bottom edges.
    return {static_cast<int>(areaTrabalho.direita) - janela.w - e.s(16),
            static_cast<int>(areaTrabalho.base) - janela.h - e.s(16)};
  }
  return {tela.w - janela.w - e.s(16), tela.h - janela.h - e.s(60)};
}

bool chatSobreEnviar(const Caixa& enviar, int x, int y) { return enviar.contem(x, y); }

bool chatCliqueEnviar(const Caixa& enviar, int x, int y, int dpi) {
  const int g = Escala(dpi).s(6);
  return Caixa{enviar.x - g, enviar.y - g, enviar.w + 2 * g, enviar.h + 2 * g}.contem(x, y);
}

std::array<Ponto, 4> chatSetaEnviar(const Caixa& enviar) {
  const int bx = enviar.x, by = enviar.y, z = enviar.w;
  // The tip is at the middle of the right edge, and the notch point is 22% of the width in from
  // the back. For z = 26 the points are (0,0), (26,13), (0,26), (5,13) relative to the corner.
  return {Ponto{bx, by}, Ponto{bx + z, by + z / 2}, Ponto{bx, by + z}, Ponto{bx + z * 22 / 100, by + z / 2}};
}

chatContornoCaixa chatContorno(const Caixa& caixa, bool focado, int dpi) {
  const Escala e(dpi);
  chatContornoCaixa c;
  c.borda = focado ? e.s(2) : e.s(1);
  c.raio = e.s(8);
  c.interna = {caixa.x + c.borda, caixa.y + c.borda, caixa.w - 2 * c.borda, caixa.h - 2 * c.borda};
  // The inner radius shrinks by the border so the white inside stays concentric with the outline;
  // focused at identity scale, border 2, radius 8, inner radius 6.
  c.raioInterno = c.raio - c.borda;
  return c;
}

}  // namespace quorva
