#include "platform/linux/posix/encerrar_processo_linux.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <map>

#include "base/erro_sistema.h"
#include "base/formato.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/estat_processo.h"

namespace quorva {
namespace {

// Parent of every process under raizProc.
std::map<pid_t, pid_t> pais(const std::string& raizProc) {
  std::map<pid_t, pid_t> m;
  if (auto pids = pidsEm(raizProc)) {
    for (pid_t p : *pids) {
      if (auto e = estatDe(raizProc, p)) m[p] = e->pai;
    }
  }
  return m;
}

// Whether `ancestral` is found going up from `pid`.
bool descende(const std::map<pid_t, pid_t>& pais, pid_t pid, pid_t ancestral) {
  // Bounded: a table read while processes come and go could hold a cycle of reused pids.
  for (std::size_t passos = 0; pid > 0 && passos <= pais.size(); ++passos) {
    const auto it = pais.find(pid);
    if (it == pais.end()) return false;
    pid = it->second;
    if (pid == ancestral) return true;
  }
  return false;
}

RespostaAcao recusa(std::int64_t pid, std::string_view motivo) {
  return {false, formatar("o processo %d não pode ser encerrado: %s", pid, motivo)};
}

RespostaAcao falhaKill(std::int64_t pid, int erro) { return {false, formatar("kill: (%d) - %s", pid, textoErrno(erro))}; }

}  // namespace

RespostaAcao encerrarProcessoLinux(std::int64_t pid, pid_t agente, const std::string& raizProc) {
  if (pid <= 1) return recusa(pid, "é do sistema");
  if (pid == agente) return recusa(pid, "é o próprio agente");
  if (pid > std::numeric_limits<pid_t>::max()) return falhaKill(pid, ESRCH);
  const auto alvo = static_cast<pid_t>(pid);
  // Held from before the checks: the pid cannot be reused for another process meanwhile.
  Descritor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, alvo, 0)));
  if (!pidfd) return falhaKill(pid, errno);
  const auto mapa = pais(raizProc);
  if (descende(mapa, alvo, agente)) return recusa(pid, "foi iniciado pelo agente");
  if (descende(mapa, agente, alvo)) return recusa(pid, "é supervisor do agente");
  if (::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0) != 0) return falhaKill(pid, errno);
  return {true, ""};
}

}  // namespace quorva
