// The process table from /proc.
//
// Each row: Id, ProcessName (comm), CPU (user + system time in seconds, "12.34"), WorkingSet64
// (resident bytes) and Responding: "False" for a zombie, or for a process found in uninterruptible
// sleep (D) twice, `intervalo` apart, without having used any processor time in between (stuck in
// the kernel, as a hung disk or network mount leaves it); "True" otherwise. The second look costs
// the interval only when some process was in D at the first.
// A process that ends while the table is read is left out.
//
// Thread rules: any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"

namespace quorva {

inline constexpr std::chrono::milliseconds kIntervaloParado{100};

// Failures read "/proc: <system text>".
Resultado<std::vector<LinhaTabela>> linhasDosProcessos(const std::string& raizProc = "/proc",
                                                      std::chrono::milliseconds intervalo = kIntervaloParado);

}  // namespace quorva
