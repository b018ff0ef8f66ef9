/*
 * Wraps posix_spawn for starting children. prepararFilho resolves argv[0] and builds the
 * environment, and abrirCano gives close-on-exec pipes. lancarFilho sets up the descriptors and
 * signal state, then spawns. esperarFilho and abrirPidfd follow the child afterwards. The
 * file-action and attribute objects live in RAII wrappers, so every early return destroys them.
 */
#include "platform/linux/posix/lancar_filho.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/erro_sistema.h"
#include "platform/linux/posix/ambiente_filho.h"

namespace quorva {
namespace {

class AcoesArquivo {
 public:
  AcoesArquivo() { ::posix_spawn_file_actions_init(&a_); }
  ~AcoesArquivo() { ::posix_spawn_file_actions_destroy(&a_); }
  // Not copyable: a copy would destroy the same file actions twice.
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

// Exit 3 gives 3, and death by SIGTERM (15) gives 143. Any other status, such as a stopped child,
// gives -1.
int codigoDeSaida(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<char*> vetorC(const std::vector<std::string>& textos) {
  std::vector<char*> v;
  v.reserve(textos.size() + 1);
  // The const_cast only adapts the type, since exec takes char* const*. The pointers stay valid
  // only while textos is unchanged.
  for (const auto& t : textos) v.push_back(const_cast<char*>(t.c_str()));
  v.push_back(nullptr);
  return v;
}

Resultado<Cano> abrirCano() {
  int fds[2];
  // Close-on-exec keeps these ends out of every other child. The dup2 done at spawn gives the
  // chosen child copies without the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return falhaErrno("pipe", errno);
  return Cano{Descritor(fds[0]), Descritor(fds[1])};
}

Resultado<ProgramaFilho> prepararFilho(const std::vector<std::string>& argv, const std::vector<std::string>& ambiente) {
  if (argv.empty() || argv[0].empty()) return Falha{"nenhum programa para executar"};
  auto arquivo = localizarPrograma(argv[0]);
  if (!arquivo) return Falha{"não consegui executar " + argv[0] + ": " + arquivo.falha().texto};
  auto env = ambienteDoFilho(ambiente);
  if (!env) return env.falha();
  return ProgramaFilho{argv, std::move(*arquivo), std::move(*env)};
}

Resultado<pid_t> lancarFilho(const ProgramaFilho& programa, DescritoresFilho fds, bool grupoProprio) {
  AcoesArquivo acoes;
  // Each call returns 0 or an error number, so OR-ing them tells only whether any failed, not
  // which one.
  int falhas = 0;
  if (fds.entrada >= 0) {
    falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), fds.entrada, STDIN_FILENO);
  } else {
    falhas |= ::posix_spawn_file_actions_addopen(acoes.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), fds.saida, STDOUT_FILENO);
  falhas |= ::posix_spawn_file_actions_adddup2(acoes.get(), fds.erro, STDERR_FILENO);
  // Descriptors other libraries opened without O_CLOEXEC stay out of the child too.
  falhas |= ::posix_spawn_file_actions_addclosefrom_np(acoes.get(), STDERR_FILENO + 1);
  if (falhas != 0) return Falha{"posix_spawn: não consegui preparar os descritores"};

  AtributosSpawn atributos;
  // An empty mask and default handlers for every signal keep this process's blocked signals and
  // handlers from reaching the program.
  sigset_t vazio;
  sigemptyset(&vazio);
  sigset_t todos;
  sigfillset(&todos);
  ::posix_spawnattr_setsigmask(atributos.get(), &vazio);
  ::posix_spawnattr_setsigdefault(atributos.get(), &todos);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (grupoProprio) {
    flags |= POSIX_SPAWN_SETPGROUP;
    ::posix_spawnattr_setpgroup(atributos.get(), 0);
  }
  ::posix_spawnattr_setflags(atributos.get(), flags);

  const auto argv = vetorC(programa.argv);
  const auto envp = vetorC(programa.ambiente);
  pid_t pid = -1;
  // posix_spawn reports a failed exec (no permission, bad format) as its result.
  const int r = ::posix_spawn(&pid, programa.arquivo.c_str(), acoes.get(), atributos.get(), argv.data(), envp.data());
  // r is the error number itself, because posix_spawn does not set errno.
  if (r != 0) return falhaErrno("não consegui executar " + programa.argv[0], r);
  return pid;
}

int esperarFilho(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // EINTR retries. Other errors, such as ECHILD when the child was already reaped, give -1.
    if (errno != EINTR) return -1;
  }
  return codigoDeSaida(status);
}

Resultado<Descritor> abrirPidfd(pid_t pid) {
  // Through syscall(): the glibc header of this wrapper lacks C linkage for C++.
  Descritor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd) return falhaErrno("pidfd_open", errno);
  return pidfd;
}

}  // namespace quorva
