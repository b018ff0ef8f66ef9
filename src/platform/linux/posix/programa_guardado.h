// A program the agent opens with its own rights on the user's desktop (a terminal and what runs in
// it), watched by a small guard process so that it ends with whoever asked for it and with the
// agent, however the agent ends.
//
// The guard is forked from the agent and never runs exec: it makes only async-signal-safe calls. It
// is left to init (a double fork, so the agent never waits for it) and is a child subreaper, so
// whatever the program starts and leaves behind is reparented to it and stays below it. It starts
// the program (which dies with SIGKILL should the guard die) and waits for either of two things:
// the end of a pipe whose only writer is the agent (the FerramentaAberta closes it when destroyed, and
// the kernel closes it when the agent ends in any way), or the program's own end. Then it kills
// every process below it, round after round (a killed process's children come to it next), until
// none is left, and ends. Its name in the process list is "quorva-guarda".
//
// Needs /proc/thread-self/children (Linux 3.17 with CONFIG_PROC_CHILDREN, as the usual distribution
// kernels have); without it the guard ends the program alone.
// Thread rules: any thread.
#pragma once

#include <memory>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"
#include "platform/linux/posix/lancar_filho.h"

namespace quorva {

// Starts the program under its guard, with standard input, output and error on /dev/null, and
// returns once the program's exec succeeded.
Resultado<std::unique_ptr<FerramentaAberta>> abrirProgramaGuardado(const ProgramaFilho& programa);

}  // namespace quorva
