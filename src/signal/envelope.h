// Signalling messages and their sealed form: JSON, raw DEFLATE, AES-256-GCM, base64.
//
// Every function here is a pure function of its arguments (seal also draws a random nonce), never
// logs and may run on any number of threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "base/resultado.h"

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
// Readable form for test failures and diagnostics; the password is shown only by its length.
std::ostream& operator<<(std::ostream& os, const Msg& m);

using ChaveComputador = std::array<unsigned char, 32>;

// Decoded envelope: nonce | ciphertext | tag.
inline constexpr std::size_t kTamanhoNonce = 12;
inline constexpr std::size_t kTamanhoTag = 16;
// Inflated bytes read from one envelope; anything beyond is left unread.
inline constexpr std::size_t kLimiteInflado = 1048576;

// "qrv" + the first 30 hex characters of SHA-256("quorva-topic:" + id). Throws std::runtime_error
// only when the crypto library cannot compute SHA-256 at all (a broken installation).
std::string topicFor(std::string_view id);
// "radiruzizo/v1/" + computer topic + "/s": the MQTT topic of both directions.
std::string topicoMqtt(std::string_view topicoComputador);

// Compact JSON of the message: t, from, sid, ts, sdp, name, pw in this order, empty texts left out
// ("ts" always present). Invalid UTF-8 in a field is replaced by U+FFFD rather than failing.
std::string jsonMsg(const Msg& m);

// Fails only when the random source or the cipher cannot be used.
Resultado<std::string> seal(const ChaveComputador& chave, const Msg& m);

// Failures: the base64 decoding error, "curta" below 28 decoded bytes, "falha de autenticação"
// (wrong key or altered text), "inflate: ..." for a broken DEFLATE stream, "json: ..." for text
// that is not a JSON object with members of the right types. Unknown members are ignored, absent
// or null ones stay empty/0.
Resultado<Msg> open(const ChaveComputador& chave, std::string_view selado);

}  // namespace quorva
