// Geometry of the chat window: its size and place, the footer with the input box, and the send
// button. Everything in client pixels at the DPI the window opened with.
#pragma once

#include <array>

#include "platform/telas.h"
#include "ui/geometria.h"

namespace quorva {

struct chatRegioesRodape {
  int topoRodape = 0;  // also the list's height
  Caixa caixa;         // the rounded input box
  Caixa campo;         // the input field inside it
  Caixa enviar;        // the send button, a square
  bool operator==(const chatRegioesRodape&) const = default;
};

// From the client width W and height H.
chatRegioesRodape chatRegioes(int W, int H, int dpi);

// Outer size the window opens with, and the smallest it can be made.
Tamanho chatTamanhoJanela(int dpi);
Tamanho chatTamanhoMinimo(int dpi);

// Top-left corner of the window: against the work area's bottom-right corner when the system gives a
// work area (right edge not 0), otherwise against the screen size, higher up to clear a task bar.
Ponto chatPosicaoJanela(Tamanho janela, const Retangulo& areaTrabalho, Tamanho tela, int dpi);

// Over the send button for the cursor: the square, edges included.
bool chatSobreEnviar(const Caixa& enviar, int x, int y);
// A click sends within the square grown by s(6) on every side, so a near miss still sends.
bool chatCliqueEnviar(const Caixa& enviar, int x, int y, int dpi);

// The send arrow: four points filled with the alternate rule, notched at the back.
std::array<Ponto, 4> chatSetaEnviar(const Caixa& enviar);

// The input box outline: its border width (thicker while the field has the focus) and the white
// inside, inset by that width, with its radius.
struct chatContornoCaixa {
  int borda = 0;
  int raio = 0;  // of the outline
  Caixa interna;
  int raioInterno = 0;
  bool operator==(const chatContornoCaixa&) const = default;
};
chatContornoCaixa chatContorno(const Caixa& caixa, bool focado, int dpi);

}  // namespace quorva
