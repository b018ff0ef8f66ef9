// The control-request registry: for every request type, whether it is served at once in arrival
// order or on a task taken from one of the session's queues, and the handlers that serve it. Each
// subsystem adds its own types, queues and per-session state; the control channel only looks here.
//
// Threads: filled before the first session is made, read-only afterwards (from any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pedidos/ctl_msg.h"
#include "pedidos/fila_pedidos.h"
#include "pedidos/sessao_pedido.h"

namespace quorva {

class TabelaPedidos {
 public:
  using Tratador = std::function<void(const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m)>;
  using TratadorBinario = std::function<void(const std::shared_ptr<SessaoPedido>& s, std::span<const std::uint8_t> dados)>;
  // A session ended; `ultima` when no live session is left. Runs on a task of its own: `sessao`
  // identifies the session and is not to be used.
  using AoFechar = std::function<void(const SessaoPedido* sessao, bool ultima)>;

  struct Fila {
    std::size_t indice = 0;
  };

  struct Tipo {
    std::optional<Fila> fila;  // none: served at once, in arrival order
    std::vector<Tratador> tratadores;  // in the order they were added
  };

  // A queue of requests served on tasks: at most `servidores` at once, `emEspera` waiting.
  Fila novaFila(std::size_t servidores = 1, std::size_t emEspera = kPedidosEmEspera);
  // Handlers of one type run one after the other, in the order added; a type is either served at
  // once or from one queue, never both (adding it the other way throws std::logic_error).
  void emOrdem(std::string tipo, Tratador t);
  void emFila(std::string tipo, Fila fila, Tratador t);
  // Binary messages of the panel (there is one handler).
  void binario(TratadorBinario t);
  void aoFechar(AoFechar f);
  // A slot in every session for a subsystem's state, made by `fazer` with each session.
  template <class T>
  VagaEstado<T> novoEstado(std::function<std::unique_ptr<T>()> fazer) {
    fazedores_.push_back([f = std::move(fazer)]() -> std::unique_ptr<EstadoSessao> { return f(); });
    return VagaEstado<T>{fazedores_.size() - 1};
  }

  // Nothing for a type no subsystem serves.
  const Tipo* achar(std::string_view tipo) const;
  const TratadorBinario& tratadorBinario() const { return binario_; }
  const std::vector<AoFechar>& fechamentos() const { return fechamentos_; }
  // A new session's queues (indexed by Fila::indice) and states (by VagaEstado::indice).
  std::vector<std::unique_ptr<FilaPedidos>> criarFilas() const;
  std::vector<std::unique_ptr<EstadoSessao>> criarEstados() const;

 private:
  void adicionar(std::string tipo, std::optional<Fila> fila, Tratador t);

  std::map<std::string, Tipo, std::less<>> tipos_;
  std::vector<std::pair<std::size_t, std::size_t>> filas_;  // servers, waiting
  std::vector<std::function<std::unique_ptr<EstadoSessao>()>> fazedores_;
  std::vector<AoFechar> fechamentos_;
  TratadorBinario binario_;
};

}  // namespace quorva
