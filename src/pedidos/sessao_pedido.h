// A session as the subsystems that serve control requests see it.
//
// Threads: every method may be called from any thread, also after the session ended (sends are then
// dropped and tasks see their stop token stopped).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include <nlohmann/json.hpp>

#include "rtc/canal_dados.h"

namespace quorva {

// One subsystem's state in one session, made when the session is made.
class EstadoSessao {
 public:
  virtual ~EstadoSessao() = default;
  // The session ends: called once, by whoever closes it, before its connection is closed.
  virtual void encerrar() {}
};

// Where a subsystem's state sits in every session; handed out by TabelaPedidos::novoEstado.
template <class T>
struct VagaEstado {
  std::size_t indice = 0;
};

class SessaoPedido {
 public:
  virtual ~SessaoPedido() = default;

  // Sends v as one JSON text on the control channel; nothing without one. Failures are ignored.
  virtual void enviar(const nlohmann::json& v) = 0;
  // The control channel, which outlives the request that uses it; none before it opened.
  virtual std::shared_ptr<CanalDados> canalControle() = 0;
  // Stopped when the session ends.
  virtual std::stop_token fim() const = 0;
  // Runs f on a task of its own, owned by the sessions service: f's token stops when the service
  // stops (not when the session ends).
  virtual void emTarefa(std::function<void(std::stop_token)> f) = 0;

  template <class T>
  T& estado(VagaEstado<T> vaga) {
    return static_cast<T&>(*estados_.at(vaga.indice));
  }

 protected:
  // Filled by the session from the table's makers, before the session is shared.
  std::vector<std::unique_ptr<EstadoSessao>> estados_;
};

}  // namespace quorva
