// An event loop on its own X connection, for X work driven by events (screen damage, layout
// changes, selections).
//
// One thread waits on the connection and on a wake-up descriptor and hands each event to the
// handlers registered for its type. Other threads reach the loop with executar(), which runs a
// function on the loop's thread after every event the server had sent until then was dispatched,
// so a caller can be sure it sees the effect of anything the server did before the call.
//
// Threads: executar() and parar() may be called from any thread except the loop's own; handlers and
// the functions given to executar() run on the loop's thread, one at a time, and may register
// handlers (aoEvento is for that thread only). The connection is used by the loop's thread alone.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/x11/conexao_x11.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/systemd/sessao_grafica.h"

union _XEvent;  // NOLINT(bugprone-reserved-identifier)

namespace quorva {

class LacoX11 {
 public:
  using Tratador = std::function<void(const _XEvent&)>;

  // Connects to the target and starts the thread; nothing when the server refuses.
  static std::unique_ptr<LacoX11> abrir(const AlvoX11& alvo);

  // Stops the thread and waits for it.
  ~LacoX11();
  LacoX11(const LacoX11&) = delete;
  LacoX11& operator=(const LacoX11&) = delete;

  // Runs f on the loop's thread once everything the server sent before this call was dispatched,
  // and waits for it. False (f not run) when the loop has ended: stopped or its connection lost.
  bool executar(const std::function<void(ConexaoX11&)>& f);

  // From the loop's thread: every event of this type goes to t from now on.
  void aoEvento(int tipo, Tratador t);

  // Ends the loop; pending and later executar() calls return false. Idempotent.
  void parar();

 private:
  struct Pedido {
    std::function<void(ConexaoX11&)> f;
    bool feito = false;
    bool executado = false;
  };

  LacoX11(std::unique_ptr<ConexaoX11> conexao, Descritor despertar);
  void rodar();
  void despachar();
  void acordar();
  // Answers the requests waiting; runs them when executar is true.
  void atender(bool executar);

  // Closed by the loop's thread as it ends: after a loss, Xlib lets only the thread that met the
  // loss close the connection without blocking.
  std::unique_ptr<ConexaoX11> conexao_;
  const Descritor despertar_;                        // eventfd
  std::map<int, std::vector<Tratador>> tratadores_;  // loop thread only

  std::mutex mu_;
  std::condition_variable respondido_;
  std::deque<std::shared_ptr<Pedido>> pedidos_;
  bool encerrado_ = false;  // under mu_: no more requests are run
  bool pararPedido_ = false;

  std::thread fio_;  // last: starts after everything above exists
};

}  // namespace quorva
