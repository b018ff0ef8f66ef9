/*
 * Watches processes that the test did not start: their children are read from /proc, and their end
 * is detected through a pidfd, which needs no parent relation.
 */
#include "support/processos_vivos.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/posix/descritor.h"

namespace quorva::teste {

std::vector<pid_t> filhosDe(pid_t pid) {
  std::vector<pid_t> filhos;
  std::error_code ec;
  const auto tarefas = std::filesystem::path("/proc") / std::to_string(pid) / "task";
  // The error_code overloads make a vanished pid stop the walk with ec set, giving an empty list
  // instead of an exception.
  for (std::filesystem::directory_iterator it(tarefas, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::ifstream in(it->path() / "children");
    for (pid_t filho = 0; in >> filho;) filhos.push_back(filho);
  }
  return filhos;
}

bool terminaDentroDe(pid_t pid, std::chrono::milliseconds prazo) {
  Descritor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  // pidfd_open fails with ESRCH when the pid no longer exists, which counts as already ended.
  if (!pidfd) return errno == ESRCH;
  pollfd p{pidfd.get(), POLLIN, 0};
  // 1 means the pidfd turned readable (the process ended); a timeout (0) or a poll error (-1)
  // gives false.
  return ::poll(&p, 1, static_cast<int>(prazo.count())) == 1;
}

}  // namespace quorva::teste
