/*
 * Scroll arithmetic for the chat list on a RolagemChat. The step and wheel helpers only propose a
 * position. chatRolar caps and applies a position and updates stick-to-bottom. chatAjustarRolagem
 * re-fits the state to each painted content height.
 */
#include "ui/chat_rolagem.h"

#include <algorithm>

#include "ui/escala.h"

namespace quorva {

bool chatRolar(RolagemChat& r, int posicao, int alturaVisivel) {
  const int maximo = std::max(0, r.alturaConteudo - alturaVisivel);
  int nova = std::clamp(posicao, 0, maximo);
  if (nova < 1) nova = 0;
  // When everything fits, maximo is 0, so the view is stuck to the bottom at any position.
  r.grudado = nova >= maximo;
  if (nova == r.posicao) return false;
  r.posicao = nova;
  return true;
}

int chatPosicaoPasso(int atual, PassoRolagem passo, int alturaVisivel, int dpi) {
  const int linha = Escala(dpi).s(30);
  switch (passo) {
    case PassoRolagem::linhaAcima:
      return atual - linha;
    case PassoRolagem::linhaAbaixo:
      return atual + linha;
    case PassoRolagem::paginaAcima:
      return atual - alturaVisivel;
    case PassoRolagem::paginaAbaixo:
      return atual + alturaVisivel;
  }
  return atual;
}

// The multiply comes before the divide so partial notches still move: delta −240 gives +2·s(60),
// delta 60 gives −s(30).
int chatPosicaoRoda(int atual, int delta, int dpi) { return atual - delta * Escala(dpi).s(60) / 120; }

bool chatAjustarRolagem(RolagemChat& r, int alturaConteudo, int alturaVisivel) {
  bool barra = false;
  if (alturaConteudo != r.alturaConteudo) {
    r.alturaConteudo = alturaConteudo;
    barra = true;
  }
  // A stuck view follows a growing conversation only when there is something to scroll.
  if (r.grudado && alturaConteudo - alturaVisivel > 0) {
    r.posicao = alturaConteudo - alturaVisivel;
    barra = true;
  }
  // A position left negative, or any position when the content fits, resets to the top.
  if (r.posicao < 0 || alturaVisivel >= alturaConteudo) r.posicao = 0;
  return barra;
}

}  // namespace quorva
