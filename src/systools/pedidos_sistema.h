// The system tools' control requests (ps, svc, dev, kill, svcact, power, run), each served on a
// task, and the consoles and tools each session opened.
#pragma once

#include <cstddef>

#include "pedidos/tabela_pedidos.h"
#include "platform/ferramentas_sistema.h"

namespace quorva {

// System-tool requests of one session served at once: a list may take seconds, and an action
// should not wait behind it.
inline constexpr std::size_t kTarefasSistema = 4;

// `ferramentas` outlives the table's sessions.
void registrarPedidosSistema(TabelaPedidos& tabela, FerramentasSistema& ferramentas);

}  // namespace quorva
