// onMessage: what arrives on a session's screen channel. Input events go to filaEntrada; the older
// upload route ("fb", binary file data, "fe") goes to the session's receiver of files.
//
// Threads: called on the delivery task of each screen channel, one message at a time per channel;
// several channels may call it at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/entrada_evento.h"

namespace quorva {

// How long a key or button change waits for room in a full filaEntrada before it is lost.
inline constexpr std::chrono::milliseconds kEsperaTeclaOuBotao{500};

// Where the upload route's messages go, in arrival order.
class RotaEnvioTela {
 public:
  virtual ~RotaEnvioTela() = default;
  virtual void inicio(const std::string& nome) = 0;  // {"t":"fb","name":nome}
  virtual void dados(std::span<const std::uint8_t> bytes) = 0;  // a binary message
  virtual void fim() = 0;  // {"t":"fe"}
};

// One screen-channel message: texto tells text from binary. Malformed messages, and texts with more
// structure than an event has, are ignored silently. Key and button changes wait at most
// kEsperaTeclaOuBotao for room and are logged when lost; every other event is queued only if there
// is room at once. Without a route, the upload route's messages are dropped.
void onMessage(FilaEntrada& fila, bool texto, std::string_view bytes, RotaEnvioTela* rota = nullptr);

}  // namespace quorva
