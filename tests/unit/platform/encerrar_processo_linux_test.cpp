// Ending real processes, and the ones the agent must never end.
#include "platform/linux/posix/encerrar_processo_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/formato.h"
#include "platform/linux/posix/lancar_filho.h"

namespace quorva {
namespace {

// A shell that prints the pid of the sleep it started in the background; it then either ends
// (the sleep is left to the system, outside this process's tree) or waits for it.
struct Dorminhoco {
  // Pid of the sh process, or -1 if it never started or has already been reaped.
  pid_t shell = -1;
  // Pid of the background sleep as echoed by the shell; a test sets it to -1 once it has ended the
  // sleep itself.
  pid_t sono = -1;

  // Runs sh with stdout on a pipe and stderr on /dev/null, then reads the first line up to '\n',
  // the shell's $!, to learn the sleep's pid.
  explicit Dorminhoco(bool esperar) {
    const std::string script = std::string("sleep 300 >/dev/null 2>&1 & echo $!") + (esperar ? "; wait" : "");
    auto programa = prepararFilho({"sh", "-c", script}, {});
    auto cano = abrirCano();
    Descritor nulo(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!programa || !cano) return;
    auto pid = lancarFilho(*programa, {-1, cano->escrita.get(), nulo.get()}, false);
    // Closing the parent's copy of the write end lets read see end-of-file if the shell dies
    // without printing, instead of blocking forever.
    cano->escrita.fechar();
    if (!pid) return;
    shell = *pid;
    std::string linha;
    char c;
    while (::read(cano->leitura.get(), &c, 1) == 1 && c != '\n') linha += c;
    sono = std::stoi(linha);
    if (!esperar) {
      esperarFilho(shell);
      shell = -1;
    }
  }
  // Kills the sleep first; in waiting mode the shell's wait then returns and the shell exits, so
  // reaping it here does not hang.
  ~Dorminhoco() {
    if (sono > 0) ::kill(sono, SIGKILL);
    if (shell > 0) esperarFilho(shell);
  }
};

// A pidfd becomes readable when its process exits; the poll waits up to 10000 ms and is true only
// if the descriptor became ready.
bool termina(const Descritor& pidfd) {
  pollfd p{pidfd.get(), POLLIN, 0};
  return ::poll(&p, 1, 10000) == 1;
}

// Signal 0 only checks that the pid exists and can be signalled; a zombie that has not been reaped
// still counts as alive.
bool vivo(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST(EncerrarProcessoLinux, ProcessoAlheioMorre) {
  Dorminhoco solto(false);
  ASSERT_GT(solto.sono, 0);
  // The pidfd is opened before the kill so the exit of this exact process can be observed even if
  // its pid number is reused.
  auto pidfd = abrirPidfd(solto.sono);
  ASSERT_TRUE(pidfd) << pidfd;
  EXPECT_EQ(encerrarProcessoLinux(solto.sono, ::getpid()), (RespostaAcao{true, ""}));
  EXPECT_TRUE(termina(*pidfd));
  // Stops the destructor from sending SIGKILL to a pid that may now belong to another process.
  solto.sono = -1;
}

// Waiting mode keeps both the shell (a child) and the sleep (a grandchild) inside the test's
// process tree.
TEST(EncerrarProcessoLinux, RecusaSistemaAgenteDescendentesEAncestrais) {
  Dorminhoco filho(true);
  ASSERT_GT(filho.shell, 0);
  struct Caso {
    std::int64_t pid;
    const char* motivo;
  };
  const Caso casos[] = {
      {1, "é do sistema"},
      {0, "é do sistema"},
      {-7, "é do sistema"},
      {::getpid(), "é o próprio agente"},
      {filho.shell, "foi iniciado pelo agente"},
      {filho.sono, "foi iniciado pelo agente"},  // a grandchild
      {::getppid(), "é supervisor do agente"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(encerrarProcessoLinux(c.pid, ::getpid()),
              (RespostaAcao{false, formatar("o processo %d não pode ser encerrado: %s", c.pid, c.motivo)}));
  }
  EXPECT_TRUE(vivo(filho.shell));
  EXPECT_TRUE(vivo(filho.sono));
  EXPECT_TRUE(vivo(::getppid()));
}

// Starts `true` and reaps it so its pid no longer names a live process; 1 << 40 is also tried as a
// pid above any real range, and both must give kill's "No such process" text.
TEST(EncerrarProcessoLinux, PidInexistente) {
  auto programa = prepararFilho({"true"}, {});
  ASSERT_TRUE(programa);
  Descritor nulo(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto pid = lancarFilho(*programa, {-1, nulo.get(), nulo.get()}, false);
  ASSERT_TRUE(pid);
  esperarFilho(*pid);
  for (const std::int64_t morto : {static_cast<std::int64_t>(*pid), std::int64_t{1} << 40}) {
    EXPECT_EQ(encerrarProcessoLinux(morto, ::getpid()),
              (RespostaAcao{false, formatar("kill: (%d) - No such process", morto)}));
  }
}

}  // namespace
}  // namespace quorva
