// Stop requests on Linux: SIGTERM and SIGINT, blocked in every thread and read from a signalfd by
// one watcher thread.
#pragma once

#include <mutex>
#include <thread>

#include "platform/linux/posix/descritor.h"
#include "platform/pedidos_parada.h"

namespace quorva {

class PedidosParadaLinux final : public PedidosParada {
 public:
  // Blocks SIGTERM and SIGINT in the calling thread and starts the watcher. Build it before any other
  // thread of the process starts: a thread that does not block the signals could be chosen to take
  // one, and the process would end at once. Throws std::system_error when the kernel refuses the
  // descriptors or the thread.
  PedidosParadaLinux();
  // Stops the watcher and waits for it; requests from then on end the process at once.
  ~PedidosParadaLinux() override;
  PedidosParadaLinux(const PedidosParadaLinux&) = delete;
  PedidosParadaLinux& operator=(const PedidosParadaLinux&) = delete;

  void atender(AoPedido aoPedido) override;

 private:
  void vigiar();
  void tratar(int sinal);

  Descritor sinais_;  // signalfd of SIGTERM and SIGINT
  Descritor fim_;     // eventfd: the watcher ends when it becomes readable
  std::mutex mu_;     // held while aoPedido_ runs
  AoPedido aoPedido_;  // mu_
  bool atendido_ = false;  // mu_: aoPedido_ has had its request
  std::thread vigia_;  // last: starts after the members it uses
};

}  // namespace quorva
