/*
 * Records what sessions will need: queue shapes, each type's handlers, and state makers.
 * criarFilas and criarEstados then build fresh objects for every new session, at the same indices
 * that novaFila and novoEstado returned.
 */
#include "pedidos/tabela_pedidos.h"

#include <stdexcept>
#include <utility>

namespace quorva {

TabelaPedidos::Fila TabelaPedidos::novaFila(std::size_t servidores, std::size_t emEspera) {
  filas_.emplace_back(servidores, emEspera);
  // The index is the queue's position in filas_, which criarFilas follows, so the first queue made
  // is 0.
  return Fila{filas_.size() - 1};
}

void TabelaPedidos::adicionar(std::string tipo, std::optional<Fila> fila, Tratador t) {
  // try_emplace stores the Tipo only for a new type; otherwise it leaves the existing entry in
  // place.
  auto [it, novo] = tipos_.try_emplace(std::move(tipo), Tipo{fila, {}});
  // For a repeated type, two emOrdem calls, or two emFila calls on the same queue, just add
  // handlers. Mixing emOrdem with emFila, or naming two different queues, throws.
  const bool mesmaFila = it->second.fila.has_value() == fila.has_value() &&
                         (!fila || it->second.fila->indice == fila->indice);
  if (!novo && !mesmaFila) throw std::logic_error("pedido " + it->first + " servido de duas formas");
  it->second.tratadores.push_back(std::move(t));
}

void TabelaPedidos::emOrdem(std::string tipo, Tratador t) { adicionar(std::move(tipo), std::nullopt, std::move(t)); }

void TabelaPedidos::emFila(std::string tipo, Fila fila, Tratador t) { adicionar(std::move(tipo), fila, std::move(t)); }

void TabelaPedidos::binario(TratadorBinario t) { binario_ = std::move(t); }

void TabelaPedidos::aoFechar(AoFechar f) { fechamentos_.push_back(std::move(f)); }

const TabelaPedidos::Tipo* TabelaPedidos::achar(std::string_view tipo) const {
  auto it = tipos_.find(tipo);
  return it == tipos_.end() ? nullptr : &it->second;
}

std::vector<std::unique_ptr<FilaPedidos>> TabelaPedidos::criarFilas() const {
  std::vector<std::unique_ptr<FilaPedidos>> filas;
  filas.reserve(filas_.size());
  for (const auto& [servidores, emEspera] : filas_) filas.push_back(std::make_unique<FilaPedidos>(servidores, emEspera));
  return filas;
}

std::vector<std::unique_ptr<EstadoSessao>> TabelaPedidos::criarEstados() const {
  std::vector<std::unique_ptr<EstadoSessao>> estados;
  estados.reserve(fazedores_.size());
  // Each maker runs once per session, in the order novoEstado was called.
  for (const auto& fazer : fazedores_) estados.push_back(fazer());
  return estados;
}

}  // namespace quorva
