// Requests of one kind from one session, served in arrival order by at most a fixed number of
// serving tasks (one by default, so one at a time). A request that finds a server free starts one
// serving task; that task takes the requests queued behind it and ends when none is left, so an
// idle session holds no thread for it. At most a fixed number wait (kPedidosEmEspera by default);
// more are refused.
//
// Threads: entrar runs on the control channel's callback, proximo on the serving tasks, descartar
// on whoever closes the session; all may overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "pedidos/ctl_msg.h"

namespace quorva {

// Requests of one kind waiting behind the ones in hand, per session, unless a queue says otherwise:
// room for a burst of a panel's requests (a console refreshing every table and acting on a few
// services at once); beyond it a request is answered with an error at once.
inline constexpr std::size_t kPedidosEmEspera = 32;

// The error text of a request refused because too many of its kind wait.
inline constexpr const char* kPedidoRecusadoPorExcesso = "pedidos demais em espera; tente de novo";

// Refused requests of one kind are logged at the first and then at every this many.
inline constexpr std::uint64_t kIntervaloLogRecusas = 50;

class FilaPedidos {
 public:
  explicit FilaPedidos(std::size_t servidores = 1, std::size_t emEspera = kPedidosEmEspera)
      : servidores_(servidores), emEspera_(emEspera) {}

  enum class Entrada {
    servir,    // the caller starts a serving task, which serves this request first
    naFila,    // every server is busy; one of them will take it
    recusado,  // too many waiting: not taken, the caller answers it
  };

  // On servir the request is left to the caller; on naFila it is moved into the queue.
  Entrada entrar(ctlMsg& m);
  // The next request for a serving task, or nothing: that task then ends, and a later entrar
  // starts a new one.
  std::optional<ctlMsg> proximo();
  // Drops the requests still waiting (the session ended); the one in hand finishes.
  void descartar();
  // Requests refused so far.
  std::uint64_t recusados() const;

 private:
  const std::size_t servidores_;
  const std::size_t emEspera_;
  mutable std::mutex mu_;
  std::deque<ctlMsg> espera_;    // mu_
  std::size_t servindo_ = 0;     // mu_: serving tasks running
  std::uint64_t recusados_ = 0;  // mu_
};

}  // namespace quorva
