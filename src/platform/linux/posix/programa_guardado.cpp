#include "platform/linux/posix/programa_guardado.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/erro_sistema.h"
#include "platform/linux/posix/descritor.h"

namespace quorva {
namespace {

// The guard's descriptors besides 0, 1 and 2 (/dev/null).
constexpr int kFimPedido = 3;  // the agent's pipe, read end: its end ends the program
constexpr int kErroExec = 4;   // until the program's exec: exec's errno, else closed (the agent's sign)

// In the forked processes: exec's errno (or why it was not reached) to the agent, then the end.
[[noreturn]] void sairComErro(int erro, int fd = kErroExec) {
  [[maybe_unused]] const ssize_t n = ::write(fd, &erro, sizeof erro);
  ::_exit(127);
}

void sinaisPadrao() {
  struct sigaction padrao {};
  padrao.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &padrao, nullptr);  // SIGKILL, SIGSTOP: refused, harmless
}

// Kills every child of this process, round after round, until it has none, and ends. The children
// file is read with fixed buffers: no allocation in a forked copy of a threaded process.
[[noreturn]] void encerrarTudo(pid_t programa) {
  for (;;) {
    const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ::kill(programa, SIGKILL);
      ::_exit(0);
    }
    char buf[4096];
    pid_t pid = 0;
    bool digitos = false;
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] >= '0' && buf[i] <= '9') {
          pid = pid * 10 + (buf[i] - '0');
          digitos = true;
        } else {
          if (digitos) ::kill(pid, SIGKILL);
          pid = 0;
          digitos = false;
        }
      }
    }
    if (digitos) ::kill(pid, SIGKILL);
    ::close(fd);
    int status = 0;
    if (::waitpid(-1, &status, 0) < 0 && errno == ECHILD) ::_exit(0);
  }
}

// The guard: starts the program, waits for the agent's pipe to end or for the program to end, then
// ends everything below it.
[[noreturn]] void guardar(const char* arquivo, char* const* argv, char* const* envp) {
  ::prctl(PR_SET_NAME, "quorva-guarda");
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  sinaisPadrao();
  sigset_t filhos;
  sigemptyset(&filhos);
  sigaddset(&filhos, SIGCHLD);
  ::sigprocmask(SIG_SETMASK, &filhos, nullptr);
  const int sinais = ::signalfd(-1, &filhos, SFD_CLOEXEC | SFD_NONBLOCK);
  if (sinais < 0) sairComErro(errno);
  const pid_t guarda = ::getpid();
  const pid_t programa = ::fork();
  if (programa < 0) sairComErro(errno);
  if (programa == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != guarda) ::_exit(127);
    sigset_t vazio;
    sigemptyset(&vazio);
    ::sigprocmask(SIG_SETMASK, &vazio, nullptr);
    ::execve(arquivo, argv, envp);
    sairComErro(errno);
  }
  ::close(kErroExec);
  for (;;) {
    pollfd fds[2] = {{kFimPedido, POLLIN, 0}, {sinais, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;
    signalfd_siginfo info;
    while (::read(sinais, &info, sizeof info) > 0) {
    }
    // Orphans that ended are waited for here too.
    bool acabou = false;
    int status = 0;
    for (pid_t p; (p = ::waitpid(-1, &status, WNOHANG)) > 0;) acabou = acabou || p == programa;
    if (acabou) break;
  }
  encerrarTudo(programa);
}

// The first fork: a session of its own, the guard's descriptors in place, the guard forked and left.
[[noreturn]] void intermediario(int nulo, int fimPedido, int erroExec, const char* arquivo, char* const* argv,
                                char* const* envp) {
  ::setsid();
  // Out of the way first, so that placing one cannot close the other.
  const int fim = ::fcntl(fimPedido, F_DUPFD_CLOEXEC, kErroExec + 1);
  const int erro = ::fcntl(erroExec, F_DUPFD_CLOEXEC, kErroExec + 1);
  if (fim < 0 || erro < 0) sairComErro(errno, erroExec);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nulo, fd);
  ::dup3(fim, kFimPedido, O_CLOEXEC);
  ::dup3(erro, kErroExec, O_CLOEXEC);
  // Nothing else of the agent's stays, above all no other guard's pipe.
  ::syscall(SYS_close_range, kErroExec + 1, ~0U, 0);
  const pid_t guarda = ::fork();
  if (guarda < 0) sairComErro(errno);
  if (guarda == 0) guardar(arquivo, argv, envp);
  ::_exit(0);
}

class ProgramaGuardado final : public FerramentaAberta {
 public:
  explicit ProgramaGuardado(Descritor fimPedido) : fimPedido_(std::move(fimPedido)) {}

 private:
  Descritor fimPedido_;  // closed as this goes: the guard then ends the program
};

}  // namespace

Resultado<std::unique_ptr<FerramentaAberta>> abrirProgramaGuardado(const ProgramaFilho& programa) {
  Descritor nulo(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!nulo) return falhaErrno("/dev/null", errno);
  auto fimPedido = abrirCano();
  if (!fimPedido) return fimPedido.falha();
  auto erroExec = abrirCano();
  if (!erroExec) return erroExec.falha();
  // Built before fork: the forked processes may only make async-signal-safe calls.
  const auto argv = vetorC(programa.argv);
  const auto envp = vetorC(programa.ambiente);
  const pid_t primeiro = ::fork();
  if (primeiro < 0) return falhaErrno("fork", errno);
  if (primeiro == 0) {
    intermediario(nulo.get(), fimPedido->leitura.get(), erroExec->escrita.get(), programa.arquivo.c_str(),
                  argv.data(), envp.data());
  }
  fimPedido->leitura.fechar();
  erroExec->escrita.fechar();
  esperarFilho(primeiro);
  // End of file: the program's exec succeeded (it and the guard closed their copies).
  int erro = 0;
  ssize_t n;
  while ((n = ::read(erroExec->leitura.get(), &erro, sizeof erro)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof erro)) return falhaErrno("não consegui executar " + programa.argv[0], erro);
  if (n != 0) return Falha{"não consegui executar " + programa.argv[0]};
  return std::unique_ptr<FerramentaAberta>(std::make_unique<ProgramaGuardado>(std::move(fimPedido->escrita)));
}

}  // namespace quorva
