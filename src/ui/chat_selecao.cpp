/*
 * Maps between points in the chat list, caret positions and copied text. chatAcertar picks the
 * nearest bubble and line from the layout, then chatCharEm binary-searches prefix widths for the
 * caret. chatParteSelecionada turns a pair of positions into a code-unit range per message, and
 * chatTextoSelecionado converts those ranges back to UTF-8 and joins them. Positions compare by
 * message first, then by code unit, so min and max order anchor and focus.
 */
#include "ui/chat_selecao.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "ui/escala.h"

namespace quorva {

std::optional<TrechoSelecionado> chatParteSelecionada(PosicaoChat ancora, PosicaoChat foco, int i, int tamanho) {
  const PosicaoChat inicio = std::min(ancora, foco);
  const PosicaoChat fim = std::max(ancora, foco);
  if (i < inicio.msg || i > fim.msg) return std::nullopt;
  // Messages strictly between the ends are taken whole, and the end positions are clamped to the
  // message's size.
  const int b = i == fim.msg ? std::clamp(fim.ch, 0, tamanho) : tamanho;
  const int a = i == inicio.msg ? std::clamp(inicio.ch, 0, tamanho) : 0;
  if (b < a) return std::nullopt;
  return TrechoSelecionado{a, b};
}

int chatCharEm(std::u16string_view u, const chatLinha& linha, int d, MedidaLargura medir) {
  if (d < 1) return linha.ini;
  // A point left of the text maps to the line start, and a point at or past the measured width
  // maps to the line end.
  if (d >= linha.w) return linha.fim;
  const auto largura = [&](int n) { return medir(u.substr(linha.ini, n)); };
  int lo = 0, hi = linha.fim - linha.ini;
  int larguraLo = 0;
  while (lo < hi) {
    const int meio = (lo + hi + 1) / 2;
    const int w = largura(meio);
    if (w <= d) {
      lo = meio;
      larguraLo = w;
    } else {
      hi = meio - 1;
    }
  }
  // The caret moves one boundary right only when that boundary is strictly nearer. With prefix
  // widths 10 and 20 and d = 15, both are 5 away, so it stays left.
  if (lo < linha.fim - linha.ini && largura(lo + 1) - d < d - larguraLo) ++lo;
  return linha.ini + lo;
}

std::optional<PosicaoChat> chatAcertar(const LayoutChat& layout, int rolagem, int x, int y, int dpi,
                                       MedidaLargura medir) {
  if (layout.itens.empty() || layout.alturaLinha <= 0) return std::nullopt;
  const Escala e(dpi);
  int melhor = 0;
  long long menor = std::numeric_limits<long long>::max();
  for (int i = 0; i < static_cast<int>(layout.itens.size()); ++i) {
    const chatItem& item = layout.itens[i];
    // Computed in long long so a large scroll offset cannot overflow the subtraction.
    const long long topo = static_cast<long long>(item.y) - rolagem;
    const long long base = topo + item.bh;
    // A point inside a bubble's vertical span has distance 0. The strict comparison keeps the
    // first item on a tie.
    const long long dist = y < topo ? topo - y : y > base ? y - base : 0;
    if (dist < menor) {
      menor = dist;
      melhor = i;
    }
  }
  const chatItem& item = layout.itens[melhor];
  const int ultima = static_cast<int>(item.lin.size()) - 1;
  // The line index is taken below the bubble's s(8) top padding. A negative offset truncates
  // toward zero and is then clamped to the first line.
  const int linha = std::clamp((y + rolagem - item.y - e.s(8)) / layout.alturaLinha, 0, ultima);
  // The horizontal offset is measured from the text's start, s(12) inside the bubble.
  return PosicaoChat{melhor, chatCharEm(item.u, item.lin[linha], x - e.s(12) - item.x, medir)};
}

bool chatSobreBolha(const chatItem& item, int rolagem, int x, int y) {
  return x >= item.x && x <= item.x + item.bw && y >= item.y - rolagem && y <= item.y + item.bh - rolagem;
}

std::string chatTextoSelecionado(std::span<const chatMsg> mensagens, PosicaoChat ancora, PosicaoChat foco) {
  const PosicaoChat inicio = std::min(ancora, foco);
  const PosicaoChat fim = std::max(ancora, foco);
  if (inicio == fim || mensagens.empty()) return {};
  std::string texto;
  // Indices past the history are clamped, so a stale selection still copies what exists.
  const int ultima = std::min(fim.msg, static_cast<int>(mensagens.size()) - 1);
  for (int i = std::max(inicio.msg, 0); i <= ultima; ++i) {
    const chatMsg& m = mensagens[i];
    const std::u16string u = paraUtf16(m.Texto);
    const auto parte = chatParteSelecionada(ancora, foco, i, static_cast<int>(u.size()));
    if (!parte) continue;
    const std::string selecionado = deUtf16(std::u16string_view(u).substr(parte->ini, parte->fim - parte->ini));
    // A selection inside one message copies just its characters, with no label.
    if (inicio.msg == fim.msg) return selecionado;
    const bool ponta = i == inicio.msg || i == fim.msg;
    // An end message whose part is empty, such as a selection ending at code unit 0 of the next
    // message, adds no line.
    if (ponta && selecionado.empty()) continue;
    if (!texto.empty()) texto += "\r\n";
    texto += m.Quem + " (" + m.Hora + "): " + selecionado;
  }
  return texto;
}

std::optional<SelecaoChat> chatSelecionarTudo(std::span<const chatMsg> mensagens) {
  if (mensagens.empty()) return std::nullopt;
  SelecaoChat s;
  s.ancora = {0, 0};
  // The focus is the last message's length in UTF-16 code units, matching how positions index.
  s.foco = {static_cast<int>(mensagens.size()) - 1, static_cast<int>(paraUtf16(mensagens.back().Texto).size())};
  s.ativa = true;
  return s;
}

}  // namespace quorva
