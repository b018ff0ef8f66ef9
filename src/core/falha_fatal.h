// The last resort of the main flow: an unexpected fault is logged with its stack, the person is
// told where the details are, and the process ends with exit code 1.
#pragma once

#include <string_view>

#include "platform/plataforma.h"

namespace quorva {

// Installs the handlers for the rest of the process: std::terminate (an exception nobody catches;
// the stack is taken at the throw point, as nothing has been unwound yet) and the fatal signals
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, handled on an alternate stack of the calling thread
// so that a stack overflow of the main flow is reported too. plataforma must outlive the process.
void instalarTratarFalhaFatal(Plataforma& plataforma);

// Logs "FALHA FATAL: <valor>\n<pilha>" to the installer log, shows the box naming the first
// installer-log file and ends the process with code 1. A second fault while this runs ends the
// process at once; a fault of another thread meanwhile waits for the first report to finish.
// Reporting from a signal handler allocates and starts a child; that is accepted for a process
// that is ending anyway.
[[noreturn]] void tratarFalhaFatal(std::string_view valor, std::string_view pilha);

}  // namespace quorva
