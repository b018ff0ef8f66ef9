/*
 * Runs a child program with posix_spawn and collects its standard output and error through one
 * pipe, optionally feeding it input through a second pipe. executar finds the program and its
 * environment, then sets the child's descriptors and signal state and spawns it. A poll loop then
 * serves a pidfd and both pipes until the child ends or its time limit passes. SemSigpipe keeps a
 * write to a vanished reader from killing the process.
 */
#include "platform/linux/processos_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/erro_sistema.h"
#include "platform/linux/ambiente_filho.h"
#include "platform/linux/descritor.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;


struct Cano {
  Descritor leitura;
  Descritor escrita;
};

Resultado<Cano> abrirCano() {
  int fds[2];
  // O_CLOEXEC keeps both ends out of other children; this child gets its ends only through the
  // dup2 file actions, and dup2 clears the flag on the copy.
  if (::pipe2(fds, O_CLOEXEC) != 0) return falhaErrno("pipe", errno);
  return Cano{Descritor(fds[0]), Descritor(fds[1])};
}

class AcoesArquivo {
 public:
  AcoesArquivo() { ::posix_spawn_file_actions_init(&a_); }
  ~AcoesArquivo() { ::posix_spawn_file_actions_destroy(&a_); }
  AcoesArquivo(const AcoesArquivo&) = delete;
  AcoesArquivo& operator=(const AcoesArquivo&) = delete;
  posix_spawn_file_actions_t* get() { return &a_; }

 private:
  posix_spawn_file_actions_t a_;
};

class AtributosSpawn {
 public:
  AtributosSpawn() { ::posix_spawnattr_init(&a_); }
  ~AtributosSpawn() { ::posix_spawnattr_destroy(&a_); }
  AtributosSpawn(const AtributosSpawn&) = delete;
  AtributosSpawn& operator=(const AtributosSpawn&) = delete;
  posix_spawnattr_t* get() { return &a_; }

 private:
  posix_spawnattr_t a_;
};

// Keeps SIGPIPE from killing the process while this thread writes to a child that stopped
// reading: the signal stays pending on the thread and is taken back before the mask is restored.
class SemSigpipe {
 public:
  SemSigpipe() {
    sigset_t so;
    sigemptyset(&so);
    sigaddset(&so, SIGPIPE);
    sigset_t pendentes;
    sigpending(&pendentes);
    // A SIGPIPE already pending before this object is left alone, so only one raised during its
    // life is taken back.
    jaPendente_ = sigismember(&pendentes, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &so, &antiga_);
  }
  ~SemSigpipe() {
    if (houveEpipe && !jaPendente_) {
      sigset_t so;
      sigemptyset(&so);
      sigaddset(&so, SIGPIPE);
      const timespec zero{0, 0};
      while (::sigtimedwait(&so, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &antiga_, nullptr);
  }
  SemSigpipe(const SemSigpipe&) = delete;
  SemSigpipe& operator=(const SemSigpipe&) = delete;

  bool houveEpipe = false;

 private:
  sigset_t antiga_;
  bool jaPendente_ = false;
};

// The null-terminated pointer array exec wants; the strings must outlive it.
std::vector<char*> vetorC(const std::vector<std::string>& textos) {
  std::vector<char*> v;
  v.reserve(textos.size() + 1);
  for (const auto& t : textos) v.push_back(const_cast<char*>(t.c_str()));
  v.push_back(nullptr);
  return v;
}

// Exit code as a shell reports it: a normal exit gives its status, and a signal gives 128 plus its
// number (SIGKILL, 9, gives 137); anything else is -1.
int codigoDeSaida(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Retries waitpid through interrupts; any other failure returns -1.
int esperarFilho(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return codigoDeSaida(status);
}

// Reads what is in the pipe now; false at end of file or on error.
bool lerDisponivel(int fd, std::string& saida) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      saida.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means the pipe is empty but still open, so reading resumes later. End of file (0) or
    // any other error ends it.
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace

Resultado<SaidaProcesso> ProcessosLinux::executar(const PedidoProcesso& pedido) {
  if (pedido.argv.empty() || pedido.argv[0].empty()) return Falha{"nenhum programa para executar"};
  const std::string& programa = pedido.argv[0];
  const auto arquivo = localizarPrograma(programa);
  if (!arquivo) return Falha{"não consegui executar " + programa + ": " + arquivo.falha().texto};
  const auto ambiente = ambienteDoFilho(pedido.ambiente);
  if (!ambiente) return ambiente.falha();

  auto saida = abrirCano();
  if (!saida) return saida.falha();
  std::optional<Cano> entrada;
  if (pedido.entrada) {
    auto e = abrirCano();
    if (!e) return e.falha();
    entrada = std::move(*e);
  }

  AcoesArquivo acoes;
  int falhas = 0;
  // Without input from the caller, stdin is /dev/null, so a child that reads sees end of file at
  // once.
  if (entrada) {
    falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), entrada->leitura.get(), STDIN_FILENO);
  } else {
    falhas |= ::posix_spawn_file_actions_addopen(acoes.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // Output and error share one pipe, so their text comes back interleaved in the order written.
  falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), saida->escrita.get(), STDOUT_FILENO);
  falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), saida->escrita.get(), STDERR_FILENO);
  // Descriptors other libraries opened without O_CLOEXEC stay out of the child too.
  falhas |= ::posix_spawn_file_actions_addclosefrom_np(acoes.get(), STDERR_FILENO + 1);
  if (falhas != 0) return Falha{"posix_spawn: não consegui preparar os descritores"};

  const bool comLimite = pedido.limite.count() > 0;
  AtributosSpawn atributos;
  sigset_t vazio;
  sigemptyset(&vazio);
  sigset_t todos;
  sigfillset(&todos);
  ::posix_spawnattr_setsigmask(atributos.get(), &vazio);
  ::posix_spawnattr_setsigdefault(atributos.get(), &todos);
  // The child starts with no blocked signals and every signal at its default, whatever this thread
  // blocks or ignores.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (comLimite) {
    // Group 0 makes the child lead a new group whose id is its pid, so kill(-pid) reaches it and
    // what it starts.
    flags |= POSIX_SPAWN_SETPGROUP;
    ::posix_spawnattr_setpgroup(atributos.get(), 0);
  }
  ::posix_spawnattr_setflags(atributos.get(), flags);

  const auto argv = vetorC(pedido.argv);
  const auto envp = vetorC(*ambiente);

  pid_t pid = -1;
  // posix_spawn reports a failed exec (no permission, bad format) as its result.
  const int r = ::posix_spawn(&pid, arquivo->c_str(), acoes.get(), atributos.get(), argv.data(), envp.data());
  if (r != 0) return falhaErrno("não consegui executar " + programa, r);
  const auto inicio = Relogio::now();

  // Closing our copies of the child's ends lets the output pipe reach end of file once the child's
  // side closes.
  saida->escrita.fechar();
  if (entrada) entrada->leitura.fechar();

  // Through syscall(): the glibc header of this wrapper lacks C linkage for C++.
  Descritor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd) {
    const int e = errno;
    ::kill(pid, SIGKILL);
    esperarFilho(pid);
    return falhaErrno("pidfd_open", e);
  }

  // Non-blocking, so lerDisponivel drains the pipe and returns at EAGAIN instead of hanging.
  Descritor leitura = std::move(saida->leitura);
  ::fcntl(leitura.get(), F_SETFL, ::fcntl(leitura.get(), F_GETFL) | O_NONBLOCK);
  Descritor escrita;
  std::string_view pendente;
  if (entrada) {
    escrita = std::move(entrada->escrita);
    ::fcntl(escrita.get(), F_SETFL, ::fcntl(escrita.get(), F_GETFL) | O_NONBLOCK);
    pendente = *pedido.entrada;
    // Empty input is closed at once, so the child sees end of file immediately.
    if (pendente.empty()) escrita.fechar();
  }

  SemSigpipe semSigpipe;
  SaidaProcesso resultado;
  for (;;) {
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {pidfd.get(), POLLIN, 0};
    // Index 3 is never below n, which marks a closed pipe that is not polled.
    const nfds_t iLeitura = leitura ? n : 3;
    if (leitura) fds[n++] = {leitura.get(), POLLIN, 0};
    const nfds_t iEscrita = escrita ? n : 3;
    if (escrita) fds[n++] = {escrita.get(), POLLOUT, 0};

    int espera = -1;
    if (comLimite) {
      const auto resta =
          std::chrono::ceil<std::chrono::milliseconds>(inicio + pedido.limite - Relogio::now()).count();
      // Waits the time left rounded up, at most 60 s per poll: 2.3 ms left gives 3 ms, and none
      // left gives 0.
      espera = resta > 0 ? static_cast<int>(std::min<long long>(resta, 60'000)) : 0;
    }
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::kill(comLimite ? -pid : pid, SIGKILL);
      esperarFilho(pid);
      return falhaErrno("poll", e);
    }

    if (iLeitura < n && fds[iLeitura].revents != 0) {
      if (!lerDisponivel(leitura.get(), resultado.saida)) leitura.fechar();
    }
    if (iEscrita < n && fds[iEscrita].revents != 0) {
      // Writes as much as fits; the rest stays in `pendente` for the next POLLOUT.
      const ssize_t w = ::write(escrita.get(), pendente.data(), pendente.size());
      if (w > 0) {
        pendente.remove_prefix(static_cast<std::size_t>(w));
        if (pendente.empty()) escrita.fechar();
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        // The child closed its input: what it did not read is dropped, as with a shell pipe.
        semSigpipe.houveEpipe = semSigpipe.houveEpipe || errno == EPIPE;
        escrita.fechar();
      }
    }
    if (fds[0].revents != 0) {
      resultado.codigo = esperarFilho(pid);
      break;
    }
    // With a 5 s limit, once 5 s have passed since inicio the group is killed and reaped, even
    // while output still flows.
    if (comLimite && Relogio::now() >= inicio + pedido.limite) {
      ::kill(-pid, SIGKILL);
      resultado.codigo = esperarFilho(pid);
      resultado.tempoEsgotado = true;
      break;
    }
  }
  // What the child wrote before it ended is in the pipe; a grandchild that still holds the pipe
  // open is not waited for.
  if (leitura) lerDisponivel(leitura.get(), resultado.saida);
  return resultado;
}

}  // namespace quorva
