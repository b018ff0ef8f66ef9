#include "ui/chat_quebra.h"

namespace quorva {
namespace {

void quebrarParagrafo(std::u16string_view texto, int c, int i, int larguraQuebra, MedidaLargura medir,
                      std::vector<chatLinha>& linhas) {
  const auto largura = [&](int de, int ate) { return medir(texto.substr(de, ate - de)); };
  while (c < i) {
    const int inteira = largura(c, i);
    if (inteira <= larguraQuebra) {
      linhas.push_back({c, i, inteira});
      return;
    }
    // Largest n in 1 … i − c whose prefix fits; n = 1 even when that one character does not.
    int lo = 1, hi = i - c;
    int larguraLo = -1;  // width of the first lo characters, once measured
    while (lo < hi) {
      const int meio = (lo + hi + 1) / 2;
      const int w = largura(c, c + meio);
      if (w <= larguraQuebra) {
        lo = meio;
        larguraLo = w;
      } else {
        hi = meio - 1;
      }
    }
    const int e = c + lo;
    if (e >= i) {
      linhas.push_back({c, i, inteira});
      return;
    }
    if (texto[e] == u' ') {
      linhas.push_back({c, e + 1, larguraLo >= 0 ? larguraLo : largura(c, e)});
      c = e + 1;
      continue;
    }
    int k = e - 1;
    while (k > c && texto[k] != u' ') --k;
    if (k > c) {
      linhas.push_back({c, k + 1, largura(c, k + 1)});
      c = k + 1;
    } else {
      linhas.push_back({c, e, larguraLo >= 0 ? larguraLo : largura(c, e)});
      c = e;
    }
  }
}

}  // namespace

std::vector<chatLinha> chatQuebrar(std::u16string_view texto, int larguraQuebra, MedidaLargura medir) {
  std::vector<chatLinha> linhas;
  const int n = static_cast<int>(texto.size());
  int c = 0;
  while (true) {
    int i = c;
    while (i < n && texto[i] != u'\n') ++i;
    if (i == c) {
      linhas.push_back({c, c, 0});
    } else {
      quebrarParagrafo(texto, c, i, larguraQuebra, medir, linhas);
    }
    if (i >= n) break;
    c = i + 1;  // past the LF; a text ending with LF ends with an empty line
  }
  return linhas;
}

}  // namespace quorva
