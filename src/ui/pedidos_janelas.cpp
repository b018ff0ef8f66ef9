#include "ui/pedidos_janelas.h"

#include <vector>

namespace quorva {

void registrarPedidosJanelas(TabelaPedidos& tabela, Conversa& conversa, Desenho& desenho) {
  tabela.emOrdem("chat", [&conversa](const std::shared_ptr<SessaoPedido>&, const ctlMsg& m) { conversa.chatReceber(m.Text); });
  tabela.emOrdem("dr", [&desenho](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    std::vector<PontoNormal> pts;
    pts.reserve(m.Pts.size());
    for (const auto& [x, y] : m.Pts) pts.push_back(PontoNormal{x, y});
    desenho.desenhoRecebido(s.get(), m.A, m.I, pts);
  });
  // Another display is streamed: strokes placed over the old one would point at the wrong things.
  tabela.emOrdem("mon", [&desenho](const std::shared_ptr<SessaoPedido>&, const ctlMsg&) { desenho.drLimpar(); });
  tabela.aoFechar([&conversa, &desenho](const SessaoPedido* sessao, bool ultima) {
    desenho.drSessaoSaiu(sessao, ultima);
    if (ultima) conversa.chatEncerrar();
  });
}

}  // namespace quorva
