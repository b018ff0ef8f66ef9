// Text selection in the chat list: positions, hit tests and the text a selection copies.
#pragma once

#include <compare>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "ui/chat_layout.h"

namespace quorva {

// A caret position: message index, then UTF-16 code unit index inside that message.
struct PosicaoChat {
  int msg = 0;
  int ch = 0;
  auto operator<=>(const PosicaoChat&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PosicaoChat& p) {
  return os << "(" << p.msg << "," << p.ch << ")";
}

// The list's selection; the anchor is where the drag started and may come after the focus.
struct SelecaoChat {
  PosicaoChat ancora;
  PosicaoChat foco;
  bool ativa = false;
  bool arrastando = false;
};

// Code units [ini, fim) of one message.
struct TrechoSelecionado {
  int ini = 0;
  int fim = 0;
  bool operator==(const TrechoSelecionado&) const = default;
};

// The part of the selection [ancora, foco] (in either order) inside message i whose UTF-16 text has
// tamanho code units; nothing when i lies outside it. May be empty (the end of one message).
std::optional<TrechoSelecionado> chatParteSelecionada(PosicaoChat ancora, PosicaoChat foco, int i, int tamanho);

// Where the list client point (x, y) falls, with the view scrolled by rolagem: the item nearest
// vertically (the first on a tie), the line under y (clamped to the item's lines), the character by
// chatCharEm. Nothing without items or line height.
std::optional<PosicaoChat> chatAcertar(const LayoutChat& layout, int rolagem, int x, int y, int dpi,
                                       MedidaLargura medir);

// Caret position on one line for the horizontal offset d from the start of the line's text: the
// boundary nearest to d (a tie stays on the left), found by binary search over prefix widths.
int chatCharEm(std::u16string_view u, const chatLinha& linha, int d, MedidaLargura medir);

// Over the bubble, bounds included (for the cursor and for starting a selection).
bool chatSobreBolha(const chatItem& item, int rolagem, int x, int y);

// The text a selection copies: within one message just the selected characters; across messages one
// line per message, "Quem (Hora): part", joined with CR LF, the end messages only when they hold
// part of it. Empty for an empty selection or history.
std::string chatTextoSelecionado(std::span<const chatMsg> mensagens, PosicaoChat ancora, PosicaoChat foco);

// From the start of the first message to the end of the last; nothing without messages.
std::optional<SelecaoChat> chatSelecionarTudo(std::span<const chatMsg> mensagens);

}  // namespace quorva
