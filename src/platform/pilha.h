// The call stack of the running thread, as text for fault reports.
//
// Thread rules: both functions may be called from any thread; neither is async-signal-safe.
#pragma once

#include <string>

namespace quorva {

// One line per frame, innermost first ("#0 ./quorva-agent(quorva::f()+0x1a) [0x5581...]"), after
// leaving out the `pular` innermost frames. Function names appear for symbols the executable
// exports (it is linked with -rdynamic). Allocates: meant for the last words of a failing process.
std::string pilhaAtual(int pular = 0);

// Loads what the first stack walk needs (the unwinder library) while the process is still healthy.
void prepararPilha();

}  // namespace quorva
