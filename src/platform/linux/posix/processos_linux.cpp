/*
 * Runs a child to completion with optional input, a time limit and an output cap, and starts
 * longer-lived children through iniciarFilhoLinux. executar sends the child's output and errors to
 * one pipe and, when input is given, feeds it from a second. It then waits in poll on the child's
 * pidfd and both pipes, reading and writing without blocking. When a limit is passed it kills the
 * child's process group; once the child has ended, it reads what is left in the pipe.
 */
#include "platform/linux/posix/processos_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/erro_sistema.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/filho_linux.h"
#include "platform/linux/posix/lancar_filho.h"
#include "platform/linux/posix/sem_sigpipe.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

enum class Leitura { dados, vazio, fim };

// One read of what the pipe holds, never taking saida past `maximo` bytes: one read per wake-up, so
// that a child writing without pause cannot keep the loop from its time and output limits.
Leitura lerUmaVez(int fd, std::string& saida, std::size_t maximo) {
  char buf[65536];
  for (;;) {
    // cabe is 0 only when saida already holds maximo bytes; the read is then skipped and dados
    // returned so the caller acts on the cap.
    const std::size_t cabe = std::min(sizeof buf, maximo - saida.size());
    if (cabe == 0) return Leitura::dados;
    const ssize_t n = ::read(fd, buf, cabe);
    if (n > 0) {
      saida.append(buf, static_cast<std::size_t>(n));
      return Leitura::dados;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means the pipe is empty for now. End of file or any other error counts as fim, and
    // the caller closes the pipe.
    return n < 0 && errno == EAGAIN ? Leitura::vazio : Leitura::fim;
  }
}

}  // namespace

Resultado<SaidaProcesso> ProcessosLinux::executar(const PedidoProcesso& pedido) {
  const auto programa = prepararFilho(pedido.argv, pedido.ambiente);
  if (!programa) return programa.falha();

  auto saida = abrirCano();
  if (!saida) return saida.falha();
  std::optional<Cano> entrada;
  if (pedido.entrada) {
    auto e = abrirCano();
    if (!e) return e.falha();
    entrada = std::move(*e);
  }

  const bool comLimite = pedido.limite.count() > 0;
  // A limit needs the child in its own process group, so that one kill of -pid also reaches
  // whatever the child started.
  const bool grupoProprio = comLimite || pedido.limiteSaida > 0;
  // One byte past the cap tells a child that passed it from one that stopped there.
  const std::size_t maximo =
      pedido.limiteSaida > 0 ? pedido.limiteSaida + 1 : std::numeric_limits<std::size_t>::max();
  const auto lancado = lancarFilho(
      *programa, {entrada ? entrada->leitura.get() : -1, saida->escrita.get(), saida->escrita.get()}, grupoProprio);
  if (!lancado) return lancado.falha();
  const pid_t pid = *lancado;
  const auto inicio = Relogio::now();

  // The parent's copies of the child's ends are closed here. Without this, the output pipe would
  // never reach end of file, and the child would never see the end of its input.
  saida->escrita.fechar();
  if (entrada) entrada->leitura.fechar();

  auto aberto = abrirPidfd(pid);
  if (!aberto) {
    ::kill(pid, SIGKILL);
    esperarFilho(pid);
    return aberto.falha();
  }
  Descritor pidfd = std::move(*aberto);

  Descritor leitura = std::move(saida->leitura);
  ::fcntl(leitura.get(), F_SETFL, ::fcntl(leitura.get(), F_GETFL) | O_NONBLOCK);
  Descritor escrita;
  std::string_view pendente;
  if (entrada) {
    escrita = std::move(entrada->escrita);
    ::fcntl(escrita.get(), F_SETFL, ::fcntl(escrita.get(), F_GETFL) | O_NONBLOCK);
    pendente = *pedido.entrada;
    // Empty input is closed at once, so the child sees end of input immediately.
    if (pendente.empty()) escrita.fechar();
  }

  SemSigpipe semSigpipe;
  SaidaProcesso resultado;
  for (;;) {
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {pidfd.get(), POLLIN, 0};
    // An index of 3 marks an absent descriptor; n never exceeds 3, so the checks below skip it.
    const nfds_t iLeitura = leitura ? n : 3;
    if (leitura) fds[n++] = {leitura.get(), POLLIN, 0};
    const nfds_t iEscrita = escrita ? n : 3;
    if (escrita) fds[n++] = {escrita.get(), POLLOUT, 0};

    int espera = -1;
    if (comLimite) {
      const auto resta =
          std::chrono::ceil<std::chrono::milliseconds>(inicio + pedido.limite - Relogio::now()).count();
      // Rounding up keeps poll from waking just short of the deadline and spinning. Each wait is
      // capped at 60 s, and is 0 once time is up so the deadline check below runs at once.
      espera = resta > 0 ? static_cast<int>(std::min<long long>(resta, 60'000)) : 0;
    }
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::kill(grupoProprio ? -pid : pid, SIGKILL);
      esperarFilho(pid);
      return falhaErrno("poll", e);
    }

    // Output is handled before the pidfd, so bytes that arrive in the same wake-up as the child's
    // end are kept.
    if (iLeitura < n && fds[iLeitura].revents != 0) {
      if (lerUmaVez(leitura.get(), resultado.saida, maximo) == Leitura::fim) leitura.fechar();
      if (resultado.saida.size() >= maximo) {
        ::kill(-pid, SIGKILL);
        resultado.codigo = esperarFilho(pid);
        break;
      }
    }
    if (iEscrita < n && fds[iEscrita].revents != 0) {
      const ssize_t w = ::write(escrita.get(), pendente.data(), pendente.size());
      if (w > 0) {
        pendente.remove_prefix(static_cast<std::size_t>(w));
        // Closing the pipe after the last byte gives the child end of input.
        if (pendente.empty()) escrita.fechar();
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        // The child closed its input: what it did not read is dropped, as with a shell pipe.
        semSigpipe.houveEpipe = semSigpipe.houveEpipe || errno == EPIPE;
        escrita.fechar();
      }
    }
    // The pidfd becomes readable when the child ends.
    if (fds[0].revents != 0) {
      resultado.codigo = esperarFilho(pid);
      break;
    }
    if (comLimite && Relogio::now() >= inicio + pedido.limite) {
      ::kill(-pid, SIGKILL);
      resultado.codigo = esperarFilho(pid);
      resultado.tempoEsgotado = true;
      break;
    }
  }
  // What the child wrote before it ended is in the pipe; a grandchild that still holds the pipe
  // open is not waited for.
  if (leitura) {
    // Reads stop as soon as the pipe is empty or closed, since the pipe does not block.
    while (resultado.saida.size() < maximo && lerUmaVez(leitura.get(), resultado.saida, maximo) == Leitura::dados) {
    }
  }
  if (resultado.saida.size() >= maximo) {
    resultado.saida.resize(pedido.limiteSaida);
    resultado.saidaExcedida = true;
  }
  return resultado;
}

Resultado<std::unique_ptr<Filho>> ProcessosLinux::iniciar(const PedidoFilho& pedido) {
  auto filho = iniciarFilhoLinux(pedido);
  if (!filho) return filho.falha();
  return std::unique_ptr<Filho>(std::move(*filho));
}

}  // namespace quorva
