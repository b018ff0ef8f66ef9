// The control requests of the chat ("chat") and the drawing overlay ("dr", and "mon", which clears
// the strokes), both served at once, and what a session's end means for them.
#pragma once

#include "pedidos/tabela_pedidos.h"
#include "ui/chat.h"
#include "ui/desenho.h"

namespace quorva {

// The conversation and the strokes outlive the table's sessions. A session's end closes the overlay
// when that session drew on it, and the last session's end also ends the conversation.
void registrarPedidosJanelas(TabelaPedidos& tabela, Conversa& conversa, Desenho& desenho);

}  // namespace quorva
