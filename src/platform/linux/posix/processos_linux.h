// Child processes on Linux: posix_spawn without a shell, output collected through one pipe, or a
// long-lived child with its own pipes (filho_linux.h).
#pragma once

#include <filesystem>

#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/processos.h"

namespace quorva {

// Any number of threads may run children at once; each call owns its pipes and its child.
// A child with a time or output limit gets a process group of its own, so that the limit ends
// everything it started; without one it stays in ours and may ask on our terminal (pkexec does).
// The child's environment and its program come from ambiente_filho.h. Needs pidfd_open (Linux 5.3
// or later).
// executarComoUsuario finds the session's user, display and credential through `origem` and puts
// the child's Xauthority file under `temporaria`.
class ProcessosLinux final : public Processos {
 public:
  explicit ProcessosLinux(OrigemSessaoX11 origem = OrigemSessaoX11::doSistema(),
                          std::filesystem::path temporaria = "/tmp")
      : origem_(std::move(origem)), temporaria_(std::move(temporaria)) {}

  Resultado<SaidaProcesso> executar(const PedidoProcesso& pedido) override;
  Resultado<SaidaProcesso> executarComoUsuario(const PedidoProcesso& pedido) override;
  Resultado<std::unique_ptr<Filho>> iniciar(const PedidoFilho& pedido) override;

 private:
  const OrigemSessaoX11 origem_;
  const std::filesystem::path temporaria_;
};

}  // namespace quorva
