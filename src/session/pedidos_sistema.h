// The system tools' control requests (ps, svc, dev, kill, svcact, power, run), each served on a
// task of its own.
#pragma once

#include <map>
#include <string_view>

#include "session/pedidos_area.h"

namespace quorva {

// The system-tool request types and the function serving each.
const std::map<std::string_view, PedidoSessao>& pedidosDoSistema();

}  // namespace quorva
