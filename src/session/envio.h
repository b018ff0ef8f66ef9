// Messages from the agent to the panel on the control channel.
#pragma once

#include <nlohmann/json.hpp>

#include "session/sessao.h"

namespace quorva {

// Sends v as one JSON text (object keys in sorted order) on the session's control channel: one
// message, or above 64 KiB consecutive pieces with nothing else between them (CanalDados::enviarTexto),
// so any reply may be long. Without a control channel nothing is sent. Failures are ignored.
void send(Session& s, const nlohmann::json& v);

}  // namespace quorva
