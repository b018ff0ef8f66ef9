// Child processes on Linux: posix_spawn without a shell, output collected through one pipe, or a
// long-lived child with its own pipes (filho_linux.h).
#pragma once

#include "platform/processos.h"

namespace quorva {

// Any number of threads may run children at once; each call owns its pipes and its child.
// A child with a time limit gets a process group of its own, so that the limit ends everything it
// started; without a limit it stays in ours and may ask on our terminal (pkexec does).
// The child's environment and its program come from ambiente_filho.h. Needs pidfd_open (Linux 5.3
// or later).
class ProcessosLinux final : public Processos {
 public:
  Resultado<SaidaProcesso> executar(const PedidoProcesso& pedido) override;
  Resultado<std::unique_ptr<Filho>> iniciar(const PedidoFilho& pedido) override;
};

}  // namespace quorva
