/*
 * Lays out each message as a bubble in one top-to-bottom pass. It wraps the message's UTF-16 text
 * with chatQuebrar, sizes the bubble from its widest line and the time text, and places it below
 * the previous bubble and its own sender label. All measuring goes through the MedidorChat passed
 * in, and the running top t is carried between messages.
 */
#include "ui/chat_layout.h"

#include <algorithm>

#include "ui/escala.h"

namespace quorva {

LayoutChat chatMedir(int W, std::span<const chatMsg> mensagens, MedidorChat& medidor, int dpi) {
  const Escala e(dpi);
  LayoutChat layout;
  layout.largura = W;
  layout.mensagens = mensagens.size();
  layout.alturaLinha = medidor.alturaLinha();
  if (layout.alturaLinha < 1) layout.alturaLinha = e.s(18);

  const int m = e.s(14);
  const int p = e.s(12);
  // L is 78% of the width between the s(14) margins, and wrapping also excludes the s(12) padding
  // on each side: W = 380 at identity gives L = 274 and a wrap width of 250.
  const int L = (W - 2 * m) * 78 / 100;
  const int larguraQuebra = L - 2 * p;
  const auto medir = [&medidor](std::u16string_view s) { return medidor.largura(s); };

  int t = e.s(12);
  layout.itens.reserve(mensagens.size());
  for (const chatMsg& msg : mensagens) {
    chatItem item;
    item.m = msg;
    item.u = paraUtf16(msg.Texto);
    item.lin = chatQuebrar(item.u, larguraQuebra, medir);
    for (const chatLinha& l : item.lin) item.txtW = std::max(item.txtW, l.w);
    item.txtH = layout.alturaLinha * static_cast<int>(item.lin.size());
    const Tamanho hora = medidor.medirHora(msg.Hora, 200);
    item.bw = std::max(2 * p + std::max(item.txtW, hora.w), e.s(72));
    // The height is the text lines plus the time text, with s(8) padding top and bottom and s(4)
    // between.
    item.bh = e.s(4) + item.txtH + hora.h + 2 * e.s(8);
    const int rotulo = medidor.alturaRotulo(msg.Quem, L);
    item.y = t + rotulo + e.s(3);
    item.x = msg.Cliente ? W - m - item.bw : m;
    // The next sender label starts p below this bubble's bottom.
    t = item.y + item.bh + p;
    layout.itens.push_back(std::move(item));
  }
  layout.alturaConteudo = e.s(4) + t;
  return layout;
}

}  // namespace quorva
