// Signalling messages and their sealed form: JSON, raw DEFLATE, AES-256-GCM, base64.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/resultado.h"

namespace quorva {

struct Msg {
  std::string T;     // "t": "offer", "answer" or "denied"
  std::string From;  // "from": "v" console, "a" agent
  std::string Sid;   // "sid", left out when empty
  std::int64_t TS = 0;  // "ts", always present: ms since 1970 UTC
  std::string SDP;   // "sdp", left out when empty
  std::string Name;  // "name", left out when empty
  std::string Pw;    // "pw", left out when empty
  bool operator==(const Msg&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Msg& m);

using ChaveComputador = std::array<unsigned char, 32>;

// "qrv" + the first 30 hex characters of SHA-256("quorva-topic:" + id).
std::string topicFor(std::string_view id);
// "radiruzizo/v1/" + computer topic + "/s": the MQTT topic of both directions.
std::string topicoMqtt(std::string_view topicoComputador);

// Compact JSON of the message, members in the order above.
std::string jsonMsg(const Msg& m);

Resultado<std::string> seal(const ChaveComputador& chave, const Msg& m);
// Fails with "curta" below 28 decoded bytes; inflation stops after 1 MiB of output.
Resultado<Msg> open(const ChaveComputador& chave, std::string_view selado);

}  // namespace quorva
