// Messages from the agent to the panel on the control channel.
#pragma once

#include <nlohmann/json.hpp>

#include "session/sessao.h"

namespace quorva {

// Sends v as one JSON text message (object keys in sorted order) on the session's control channel;
// without a control channel nothing is sent. Failures are ignored.
void send(Session& s, const nlohmann::json& v);

}  // namespace quorva
