// The last resort of the main flow: an unexpected fault is logged with its stack, the person is
// told where the details are, and the process ends with exit code 1 at once.
#pragma once

#include "platform/plataforma.h"

namespace quorva {

// Installs the fault capture for the rest of the process (platform/falha_fatal.h): the report goes
// to both installer logs, followed by the line msgBox would log for the box, and the box names the
// first installer-log file. Called once, early in main, before other threads start.
void instalarTratarFalhaFatal(Plataforma& plataforma);

}  // namespace quorva
