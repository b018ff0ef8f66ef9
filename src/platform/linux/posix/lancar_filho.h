// Starting a child on Linux with posix_spawn: the program found through the fixed PATH, the
// minimal environment, default signal handling, and no descriptor of ours but the three given.
// Any thread may call these; the child takes the calling thread's scheduling priority.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/linux/posix/descritor.h"

namespace quorva {

// A pipe, both ends close-on-exec.
struct Cano {
  Descritor leitura;
  Descritor escrita;
};

Resultado<Cano> abrirCano();

// What the child will run: the file for argv[0] and its whole environment.
struct ProgramaFilho {
  std::vector<std::string> argv;
  std::string arquivo;
  std::vector<std::string> ambiente;
};

// The null-terminated pointer array exec wants; the strings must outlive it.
std::vector<char*> vetorC(const std::vector<std::string>& textos);

// Checks the argument vector and the caller's environment entries (ambiente_filho.h); the errors
// name the program as the exec family's would.
Resultado<ProgramaFilho> prepararFilho(const std::vector<std::string>& argv, const std::vector<std::string>& ambiente);

// The descriptors that become the child's 0, 1 and 2; entrada -1 reads /dev/null.
struct DescritoresFilho {
  int entrada = -1;
  int saida = -1;
  int erro = -1;
};

// Starts the child; with grupoProprio it leads a new process group. A failed exec is reported here.
Resultado<pid_t> lancarFilho(const ProgramaFilho& programa, DescritoresFilho fds, bool grupoProprio);

// Waits for the child and gives its exit status, 128 + the signal number for a killed one; -1 when
// it cannot be waited for.
int esperarFilho(pid_t pid);

// A pidfd of the child, to wait on it with poll and to signal it without a reused-pid race.
Resultado<Descritor> abrirPidfd(pid_t pid);

}  // namespace quorva
