// A long-lived child on Linux: pipes on its standard input and output, its standard error drained
// by a task of its own into a bounded tail, a pidfd to signal and wait on it.
#pragma once

#include <memory>

#include "base/resultado.h"
#include "platform/processos.h"

namespace quorva {

// Starts the child. With prioridadeBaixa it runs at nice 10 (or the caller's nice when that is
// higher): posix_spawn cannot set a priority, and Linux keeps the nice value per thread and gives a
// new child that of the thread that created it, so the spawn runs on a short-lived thread whose own
// value is raised first. This process's threads keep theirs, and nothing unsafe runs between fork
// and exec.
Resultado<std::unique_ptr<Filho>> iniciarFilhoLinux(const PedidoFilho& pedido);

}  // namespace quorva
