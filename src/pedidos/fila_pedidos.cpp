/*
 * Holds one request kind's server count and waiting queue under one mutex; entrar claims a server
 * or queues, and proximo feeds a serving task or frees its server.
 */
#include "pedidos/fila_pedidos.h"

#include <utility>

namespace quorva {

FilaPedidos::Entrada FilaPedidos::entrar(ctlMsg& m) {
  std::lock_guard lk(mu_);
  if (servindo_ < servidores_) {
    ++servindo_;
    return Entrada::servir;
  }
  if (espera_.size() >= emEspera_) {
    ++recusados_;
    return Entrada::recusado;
  }
  espera_.push_back(std::move(m));
  return Entrada::naFila;
}

std::optional<ctlMsg> FilaPedidos::proximo() {
  std::lock_guard lk(mu_);
  if (espera_.empty()) {
    // Freed under the lock that saw the queue empty, so a racing entrar queues first or finds this
    // server free.
    --servindo_;
    return std::nullopt;
  }
  ctlMsg m = std::move(espera_.front());
  espera_.pop_front();
  return m;
}

void FilaPedidos::descartar() {
  std::deque<ctlMsg> descartados;
  std::lock_guard lk(mu_);
  descartados.swap(espera_);
}

std::uint64_t FilaPedidos::recusados() const {
  std::lock_guard lk(mu_);
  return recusados_;
}

}  // namespace quorva
