// Child processes: an argument vector run without a shell, in a minimal environment.
// Thread rules: executar may be called from several threads at once (each call owns its child and
// pipes) and blocks until the child ends or its time limit kills it: never from a network callback.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/resultado.h"

namespace quorva {

struct PedidoProcesso {
  // argv[0] is the program; a name without a slash is looked up in the child's fixed PATH, never in
  // this process's.
  std::vector<std::string> argv;
  // The child inherits nothing of this process's environment. It gets the backend's minimum (on
  // Linux a fixed PATH of system folders and this process's locale) and these NAME=VALUE entries,
  // which replace a minimum one of the same name: each caller names what its child needs (a
  // display, say), so no secret of ours reaches a child by accident.
  std::vector<std::string> ambiente;
  // Text written to the child's standard input, which is then closed; without it the child
  // reads from /dev/null (or NUL).
  std::optional<std::string> entrada;
  // The child is killed when it runs longer than this; zero means no limit.
  std::chrono::milliseconds limite{0};
  // Hidden window and no console (CREATE_NO_WINDOW) on Windows; ignored elsewhere.
  bool oculto = true;
};

struct SaidaProcesso {
  // Exit status; a child ended by a signal reports 128 + the signal number.
  int codigo = -1;
  // Standard output and standard error, interleaved as the child wrote them.
  std::string saida;
  bool tempoEsgotado = false;
};

class Processos {
 public:
  virtual ~Processos() = default;
  // Runs the child and waits for it. Fails only when the child cannot be started; its exit status
  // is in the result.
  virtual Resultado<SaidaProcesso> executar(const PedidoProcesso& pedido) = 0;
};

}  // namespace quorva
