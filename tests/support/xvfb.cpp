/*
 * Runs Xvfb as a child process and blocks until it reports, on a pipe, the display it accepts
 * connections on. The child's standard input and output go to /dev/null. The pipe's write end
 * becomes descriptor 3, and all higher descriptors are closed. `-displayfd` has the server write
 * its display number to descriptor 3. `parar` sends SIGTERM and reaps the child; the destructor
 * and a failed start both call it.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/linux/posix/descritor.h"

namespace quorva::teste {
namespace {

// Descriptor number, in the child, that carries the pipe's write end. `closefrom` starts just
// above it.
constexpr int kFdDisplay = 3;

}  // namespace

Xvfb::Xvfb(const std::string& tela, const OpcoesXvfb& opcoes) {
  int cano[2];
  // O_CLOEXEC keeps both ends out of Xvfb; only the dup2 copy on descriptor 3 reaches it.
  if (::pipe2(cano, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 falhou");
  Descritor leitura(cano[0]);
  Descritor escrita(cano[1]);
  posix_spawn_file_actions_t acoes;
  ::posix_spawn_file_actions_init(&acoes);
  ::posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&acoes, escrita.get(), kFdDisplay);
  ::posix_spawn_file_actions_addclosefrom_np(&acoes, kFdDisplay + 1);
  // -noreset: a server shared by a suite must not reset (and refuse connections for a moment) each
  // time its last client leaves.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(kFdDisplay), "-nolisten", "tcp", "-noreset",
                                   "-screen", "0", tela};
  // Placed right after the program name. For example, ":5" gives {"Xvfb", ":5", "-displayfd",
  // ...}.
  if (!opcoes.display.empty()) args.insert(args.begin() + 1, opcoes.display);
  if (!opcoes.auth.empty()) args.insert(args.end(), {"-auth", opcoes.auth});
  if (opcoes.tcp) args.insert(args.end(), {"-listen", "tcp"});
  for (const auto& e : opcoes.semExtensao) args.insert(args.end(), {"-extension", e});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int r = ::posix_spawnp(&pid_, "Xvfb", &acoes, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&acoes);
  // The parent must drop its write end. Otherwise a server that exits without writing never causes
  // end of file, and the read loop below hangs.
  escrita.fechar();
  if (r != 0) {
    // The spawn failed, so `parar` must find no child to kill.
    pid_ = -1;
    throw std::runtime_error(std::string("não consegui iniciar Xvfb: ") + std::strerror(r));
  }
  // Xvfb writes the display number once it accepts connections; end of file means it gave up.
  std::string numero;
  char c;
  for (;;) {
    // Reads one byte at a time up to the newline. For example, "12\n" gives ":12".
    const ssize_t n = ::read(leitura.get(), &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    numero += c;
  }
  // Empty on end of file or a read error. The destructor does not run after a throwing
  // constructor, so the child is stopped and reaped here.
  if (numero.empty()) {
    parar();
    throw std::runtime_error("Xvfb não informou o número do display");
  }
  display_ = ":" + numero;
}

Xvfb::~Xvfb() { parar(); }

void Xvfb::parar() {
  // `pid_` is -1 after a stop or a failed spawn, which makes repeat calls do nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status;
  // Retried on EINTR so that the child is always reaped before `pid_` is cleared.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace quorva::teste
