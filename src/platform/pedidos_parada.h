// Requests from outside the process to stop it in order. Linux: the signals SIGTERM (systemd's
// stop, kill) and SIGINT (Ctrl+C). Windows: the console's control events.
//
// Lifecycle and threads: the process's implementation is made by plataformaDoSistema(), which main()
// calls before any other thread exists. On Linux it blocks the stop signals in the calling thread,
// so that every thread started afterwards (the desktop task, the libraries' threads) inherits the
// block, and starts the one watcher thread that takes them; child processes are started with an
// empty mask (Processos). Until a role calls atender(), a request ends the process at once, exactly
// as the signal would by default, so roles without an orderly stop behave as if nothing were here.
#pragma once

#include <functional>
#include <string_view>

namespace quorva {

class PedidosParada {
 public:
  // motivo names the request: "sinal SIGTERM", "sinal SIGINT".
  using AoPedido = std::function<void(std::string_view motivo)>;

  virtual ~PedidosParada() = default;

  // From now on the first request runs aoPedido on the watcher thread; it should only ask the role
  // to stop and return, and must not call atender(). Every later request ends the process at once
  // (a second Ctrl+C, or systemd's SIGTERM after a SIGINT). An empty aoPedido goes back to ending
  // the process at the first request. atender() waits for a call of the previous aoPedido still
  // running, so what that one used may go once it returns. Any thread but the watcher's.
  virtual void atender(AoPedido aoPedido) = 0;
};

}  // namespace quorva
