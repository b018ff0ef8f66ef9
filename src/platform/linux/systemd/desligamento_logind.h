// Restart and shutdown through logind, as `shutdown +N "message"` asks for them: the message for the
// users' terminals first, then the scheduled poweroff or reboot.
// Thread rules: any thread; each call opens its own bus connection.
#pragma once

#include <chrono>
#include <string>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"

namespace quorva {

// SetWallMessage(comentario, true), then ScheduleShutdown("poweroff" | "reboot", now + atraso) in
// microseconds of the real-time clock. Stops at the first refusal, given as "logind: " and the
// bus's error.
Erro agendarDesligamento(Desligamento tipo, const std::string& comentario,
                         std::chrono::microseconds atraso = kAtrasoDesligamento);

}  // namespace quorva
