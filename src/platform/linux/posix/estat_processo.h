// One process as /proc/<pid>/stat describes it, and the list of processes under a /proc root.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace quorva {

struct EstatProcesso {
  pid_t pid = 0;
  std::string nome;  // comm: at most 15 bytes, may hold blanks and parentheses
  char estado = '?';  // R, S, D, Z, T, t, X, I...
  pid_t pai = 0;
  std::uint64_t tiquesUsuario = 0;  // utime, in clock ticks
  std::uint64_t tiquesSistema = 0;  // stime
  std::int64_t paginasResidentes = 0;  // rss
};

// The stat line read; nothing when it does not have the expected shape.
std::optional<EstatProcesso> lerEstat(std::string_view linha);

// The stat of one process under raizProc ("/proc"); nothing when it is gone or unreadable.
std::optional<EstatProcesso> estatDe(const std::string& raizProc, pid_t pid);

// The numeric entries of raizProc: the processes that existed when it was read. A failure reads
// "<raizProc>: <system text>".
Resultado<std::vector<pid_t>> pidsEm(const std::string& raizProc);

}  // namespace quorva
