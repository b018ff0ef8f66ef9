// Ending a process on Linux: SIGKILL through a pidfd (pidfd_send_signal, the kill(2) family without
// the reused-pid race), after refusing the processes the agent must never end.
// Thread rules: any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/ferramentas_sistema.h"

namespace quorva {

// Refused with ok false and a Portuguese reason, nothing signalled: pid 1 and below (init, and the
// process-group forms of kill), `agente` itself, its descendants (the helpers it runs and waits
// for; consoles and tools run under guards left to init, see programa_guardado.h) and its ancestors
// (its supervisor). A pid that does not exist gives the system's
// text in kill(1)'s form: "kill: (<pid>) - No such process". Success: ok true and no text, as
// kill(1) prints none.
RespostaAcao encerrarProcessoLinux(std::int64_t pid, pid_t agente, const std::string& raizProc = "/proc");

}  // namespace quorva
