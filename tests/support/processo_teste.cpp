/*
 * Starts a child program with posix_spawnp, with standard input from /dev/null and standard output
 * and error appended to a file, and tracks when it ends. status_ caches the exit status once the
 * child has been reaped. After that, terminou, aguardar, terminar and aguardarAte return the
 * cached value and never call waitpid again for that pid. terminar, sinalizar and the destructor
 * signal the child only while it has not been reaped; terminar and the destructor then block in
 * aguardar.
 */
#include "support/processo_teste.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace quorva::teste {
namespace {

// The exit code when the child exited, otherwise 128 plus the signal number; a child ended by
// SIGTERM (15) gives 143.
int statusDe(int w) { return WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w); }

struct AcoesSpawn {
  posix_spawn_file_actions_t a;
  AcoesSpawn() { posix_spawn_file_actions_init(&a); }
  ~AcoesSpawn() { posix_spawn_file_actions_destroy(&a); }
};

}  // namespace

ProcessoTeste::ProcessoTeste(const std::vector<std::string>& argv, const std::filesystem::path& saida) {
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers; they point into argv, which outlives the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  AcoesSpawn acoes;
  posix_spawn_file_actions_addopen(&acoes.a, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes.a, 1, saida.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The dup2 runs after fd 1 is opened, so standard error shares that open file, and O_APPEND
  // keeps the two streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&acoes.a, 1, 2);
  const int r = posix_spawnp(&pid_, args[0], &acoes.a, nullptr, args.data(), environ);
  // posix_spawnp returns its error number instead of setting errno, hence strerror(r).
  if (r != 0) throw std::runtime_error("não foi possível iniciar " + argv[0] + ": " + std::strerror(r));
}

ProcessoTeste::~ProcessoTeste() {
  // Already reaped: there is nothing to signal or wait for.
  if (status_) return;
  try {
    terminar();
  } catch (const std::exception&) {
    // Nothing left to reap.
  }
}

std::optional<int> ProcessoTeste::terminou() {
  if (status_) return status_;
  int w = 0;
  // WNOHANG makes waitpid return 0 while the child runs; that result and -1 both leave status_
  // empty.
  if (::waitpid(pid_, &w, WNOHANG) == pid_) status_ = statusDe(w);
  return status_;
}

int ProcessoTeste::aguardar() {
  if (status_) return *status_;
  int w = 0;
  // A signal arriving during the wait only restarts it; any other failure throws.
  while (::waitpid(pid_, &w, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid falhou");
  }
  status_ = statusDe(w);
  return *status_;
}

int ProcessoTeste::terminar() {
  // Only an unreaped pid is signalled, so a pid the system may have reused is never hit.
  if (!terminou()) ::kill(pid_, SIGTERM);
  return aguardar();
}

void ProcessoTeste::sinalizar(int sinal) {
  if (!terminou()) ::kill(pid_, sinal);
}

std::optional<int> ProcessoTeste::aguardarAte(std::chrono::milliseconds limite) {
  if (terminou()) return status_;
  // The pidfd becomes readable the moment the child ends.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (fd < 0) throw std::runtime_error("pidfd_open falhou");
  pollfd p{fd, POLLIN, 0};
  // The poll result is not inspected: readiness and timeout both end in terminou. An interrupted
  // poll restarts with the full limite.
  while (::poll(&p, 1, static_cast<int>(limite.count())) < 0 && errno == EINTR) {
  }
  ::close(fd);
  // Still empty after a timeout while the child keeps running.
  return terminou();
}

int executarAteOFim(const std::vector<std::string>& argv, const std::filesystem::path& saida) {
  ProcessoTeste p(argv, saida);
  return p.aguardar();
}

}  // namespace quorva::teste
