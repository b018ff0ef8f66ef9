// The agent role: identity, broker links, status file and offer intake for the life of the process.
#pragma once

#include <stop_token>

#include "core/valores_iniciais.h"
#include "platform/plataforma.h"
#include "session/sessoes.h"

namespace quorva {

// runAgent with the sessions made by fabrica; returns 1 when the configuration is unusable. Once
// parar is requested it stops in order: every session closed (consoles see their channels close),
// the broker links closed, a last status.json with no session and no broker; then it returns 0.
int executarAgente(Plataforma& plataforma, ValoresIniciais& valores, const FabricaSessoes& fabrica,
                   std::stop_token parar);

}  // namespace quorva
