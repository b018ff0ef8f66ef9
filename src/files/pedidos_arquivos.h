// The file requests of the control channel (ls, get, find, pq, zipdir, unzip on tasks; put, pe, fc,
// cancel and the upload data at once, in arrival order), and each session's transfer table.
#pragma once

#include <cstddef>

#include "files/politica.h"
#include "pedidos/tabela_pedidos.h"

namespace quorva {

// File requests (ls, get, find, pq, zipdir, unzip) of one session served at once, each on a task of
// its own. A download holds its task until the whole file is out, so this is also how many
// downloads one session runs side by side; a panel rarely has more than a few going.
inline constexpr std::size_t kTarefasArquivos = 16;

// File requests of one session waiting for one of those tasks; more are refused.
inline constexpr std::size_t kArquivosEmEspera = 64;

// Every request is judged by `politica`, which outlives the table's sessions.
void registrarPedidosArquivos(TabelaPedidos& tabela, PoliticaCaminhos& politica);

}  // namespace quorva
