// onMessage: what arrives on a session's screen channel. Input events go to filaEntrada; the
// upload route ("fb"/"fe" and binary file data) has no receiver in this build and is dropped.
//
// Threads: called on the delivery task of each screen channel, one message at a time per channel;
// several channels may call it at once.
#pragma once

#include <chrono>
#include <string_view>

#include "screen/entrada_evento.h"

namespace quorva {

// How long a key or button change waits for room in a full filaEntrada before it is lost.
inline constexpr std::chrono::milliseconds kEsperaTeclaOuBotao{500};

// One screen-channel message: texto tells text from binary. Malformed messages are ignored
// silently. Key and button changes wait at most kEsperaTeclaOuBotao for room and are logged when
// lost; every other event is queued only if there is room at once.
void onMessage(FilaEntrada& fila, bool texto, std::string_view bytes);

}  // namespace quorva
