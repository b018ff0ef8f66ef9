#include "session/pedidos_area.h"

namespace quorva {

const std::map<std::string_view, PedidoSessao>& pedidosDaAreaTransf() {
  static const std::map<std::string_view, PedidoSessao> tabela{};
  return tabela;
}

}  // namespace quorva
