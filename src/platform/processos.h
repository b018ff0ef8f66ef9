// Child processes: an argument vector run without a shell, in a minimal environment.
// Thread rules: executar may be called from several threads at once (each call owns its child and
// pipes) and blocks until the child ends or its time limit kills it: never from a network callback.
// iniciar may be called from any thread; each Filho states its own rules.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
  // The child is killed once its output passes this many bytes, which are kept; zero means no cap.
  // For a child whose output has a known bound: past it, it is not the child the caller expects.
  std::size_t limiteSaida = 0;
  // Hidden window and no console (CREATE_NO_WINDOW) on Windows; ignored elsewhere.
  bool oculto = true;
};

struct SaidaProcesso {
  // Exit status; a child ended by a signal reports 128 + the signal number.
  int codigo = -1;
  // Standard output and standard error, interleaved as the child wrote them.
  std::string saida;
  bool tempoEsgotado = false;
  // The output passed PedidoProcesso::limiteSaida: saida holds its first limiteSaida bytes.
  bool saidaExcedida = false;
};

// A child that keeps running beside this process (an encoder fed through its standard input).
struct PedidoFilho {
  // As in PedidoProcesso.
  std::vector<std::string> argv;
  std::vector<std::string> ambiente;
  // Below-normal priority (BELOW_NORMAL_PRIORITY_CLASS; nice 10 on Linux, or the caller's own
  // nice value when that is already higher), so that the child never slows the computer's own work.
  bool prioridadeBaixa = true;
  // The last this many bytes of the child's standard error are kept for erroPadrao().
  std::size_t limiteErro = 64 * 1024;
  // Hidden window and no console on Windows; ignored elsewhere.
  bool oculto = true;
};

// One running child with a pipe on its standard input and one on its standard output; its
// standard error is collected in memory; it holds no other handle of ours.
//
// Threads: one thread writes (escrever) while another reads (ler); fecharEntrada, matar, esperar
// and erroPadrao may be called from any thread at any time.
// Destroying the object kills the child if it still runs and waits for it.
class Filho {
 public:
  virtual ~Filho() = default;
  // Writes all of dados to the child's input, waiting while the pipe is full. Fails when the child
  // stopped reading (or ended) or the input was closed.
  virtual Erro escrever(std::span<const std::uint8_t> dados) = 0;
  // Closes the child's input (end of file for it). A write under way finishes first.
  virtual void fecharEntrada() = 0;
  // Up to dados.size() bytes of the child's output, waiting for some; 0 at the end of the output.
  virtual Resultado<std::size_t> ler(std::span<std::uint8_t> dados) = 0;
  // Ends the child at once (SIGKILL, TerminateProcess); harmless once it has ended.
  virtual void matar() = 0;
  // Waits for the child to end and gives its exit status as SaidaProcesso::codigo does. Later calls
  // give the same answer at once.
  virtual int esperar() = 0;
  // What the child wrote to its standard error (the tail kept), complete once esperar() returned.
  virtual std::string erroPadrao() = 0;
  // The system's identifier of the child, for measurements.
  virtual std::int64_t id() const = 0;
};

class Processos {
 public:
  virtual ~Processos() = default;
  // Runs the child and waits for it. Fails only when the child cannot be started; its exit status
  // is in the result.
  virtual Resultado<SaidaProcesso> executar(const PedidoProcesso& pedido) = 0;
  // Runs the child like executar, but as the user of the active graphical session, on that
  // session's display: Windows starts it with the console session's user token and environment;
  // Linux switches to the session's user (setpriv, when that is not this process's user) and adds
  // DISPLAY, XAUTHORITY (a file holding only that display's cookie, readable by that user alone and
  // removed afterwards), HOME, USER and LOGNAME. The child starts in this process's current folder.
  // Errors: "sem usuário na sessão" (no graphical session), "sem usuário logado (%v)" (its user
  // cannot be found), or the reason it could not start.
  virtual Resultado<SaidaProcesso> executarComoUsuario(const PedidoProcesso& pedido) = 0;
  // Starts a child that keeps running; fails when it cannot be started (no program, no permission,
  // no pipes).
  virtual Resultado<std::unique_ptr<Filho>> iniciar(const PedidoFilho& pedido) = 0;
};

}  // namespace quorva
