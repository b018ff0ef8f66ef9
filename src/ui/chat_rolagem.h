// Vertical scrolling of the chat list. The view follows the end of the conversation (stick to bottom)
// until the user scrolls up; scrolling back to the end follows it again.
#pragma once

namespace quorva {

struct RolagemChat {
  int posicao = 0;         // pixels from the top of the content
  int alturaConteudo = 0;  // as last painted
  bool grudado = true;     // stick to bottom
};

// Scrolls to posicao capped to [0, max(0, content − H)], H the list's client height; stick to bottom
// follows whether the cap was reached. True when the position changed: the caller updates the scroll
// bar and repaints.
bool chatRolar(RolagemChat& r, int posicao, int alturaVisivel);

enum class PassoRolagem { linhaAcima, linhaAbaixo, paginaAcima, paginaAbaixo };

// The position a scroll bar step asks for (not yet capped): a line is s(30), a page the client height.
int chatPosicaoPasso(int atual, PassoRolagem passo, int alturaVisivel, int dpi);

// The position a wheel turn asks for: one notch (delta 120) moves s(60), up for a positive delta.
int chatPosicaoRoda(int atual, int delta, int dpi);

// Before painting, with the content height of the layout being painted: keeps the end in view while
// stuck to the bottom, and the top when everything fits. True when the scroll bar must be updated.
bool chatAjustarRolagem(RolagemChat& r, int alturaConteudo, int alturaVisivel);

}  // namespace quorva
