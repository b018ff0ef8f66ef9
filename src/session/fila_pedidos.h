// Requests of one kind from one session, served one at a time in arrival order. The request that
// finds the queue idle starts one serving task; that task takes the requests queued behind it and
// ends when none is left, so an idle session holds no thread for it. At most kPedidosEmEspera
// wait behind the one in hand; more are refused.
//
// Threads: entrar runs on the control channel's callback, proximo on the serving task, descartar
// on whoever closes the session; all may overlap.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "session/ctl_msg.h"
#include "session/limites_sessoes.h"

namespace quorva {

class FilaPedidos {
 public:
  enum class Entrada {
    servir,    // the caller starts the serving task, which serves this request first
    naFila,    // a serving task runs and will take it
    recusado,  // too many waiting: dropped
  };

  // On servir the request is left to the caller; on naFila it is moved into the queue.
  Entrada entrar(ctlMsg& m);
  // The next request for the serving task, or nothing: the task then ends, and the next entrar
  // starts a new one.
  std::optional<ctlMsg> proximo();
  // Drops the requests still waiting (the session ended); the one in hand finishes.
  void descartar();
  // Requests refused so far.
  std::uint64_t recusados() const;

 private:
  mutable std::mutex mu_;
  std::deque<ctlMsg> espera_;  // mu_
  bool servindo_ = false;      // mu_
  std::uint64_t recusados_ = 0;  // mu_
};

}  // namespace quorva
