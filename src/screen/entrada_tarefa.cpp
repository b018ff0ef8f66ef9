#include "screen/entrada_tarefa.h"

#include <memory>

#include "platform/injecao.h"
#include "screen/entrada_aplicar.h"

namespace quorva {

TarefaEntrada::TarefaEntrada(Mesa& mesa, FilaEntrada& fila, const EstadoTela& tela)
    : mesa_(mesa), fila_(fila), tela_(tela), fio_([this](std::stop_token parada) { rodar(parada); }) {}

void TarefaEntrada::rodar(std::stop_token parada) {
  // deskState of this thread; it outlives the Injetor built on it.
  const std::unique_ptr<EstadoMesa> estado = mesa_.novoEstado();
  std::unique_ptr<Injetor> injetor;
  if (mesa_.bloqueioDeixado()) {
    estado->attach();
    injetor = mesa_.criarInjetor(*estado);
  }
  while (auto evento = fila_.retirar(parada)) {
    estado->attach();
    // Nothing while no desktop is reachable; the next event tries again.
    if (!injetor) injetor = mesa_.criarInjetor(*estado);
    if (injetor) applyInput(*injetor, *evento, tela_);
  }
}

}  // namespace quorva
