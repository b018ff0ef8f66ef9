// Bounds on what the outside can make the agent hold or compute: incoming payloads, the fields of an
// offer, the replay memory, password checks and pending refusals. Everything beyond a bound is
// dropped like any other dropped message: no answer, no log line per message.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

namespace quorva {

using namespace std::chrono_literals;

// One MQTT payload (the sealed text). An offer of the largest allowed size seals to well under a
// tenth of this; Paho has already read the packet, but nothing of ours copies a larger one.
inline constexpr std::size_t kTamanhoMaximoPayload = 256 * 1024;

// Sid: consoles choose it (hex, UUIDs, base64 all fit); only printable ASCII is taken.
inline constexpr std::size_t kTamanhoMaximoSid = 128;
// Name: a display name the agent does not use.
inline constexpr std::size_t kTamanhoMaximoNome = 256;
// SDP of an offer, in bytes. A browser's offer with both channels, video and a dozen candidates is
// 5-10 KB.
inline constexpr std::size_t kTamanhoMaximoSdp = 64 * 1024;
// "m=" lines of an offer: the console sends two (data channels, video); room for audio and a few
// more transceivers.
inline constexpr std::size_t kMaximoSecoesMidia = 16;
// "a=candidate:" lines of an offer, all sections together: a dozen interfaces, both address
// families, UDP and TCP, host and reflexive, repeated in two sections stay below this.
inline constexpr std::size_t kMaximoCandidatos = 256;

// Sids remembered at once (10 minutes each). An honest console sends one offer per connection
// attempt, a few a minute at most; this holds a flood of 50 offers a second for the whole 10
// minutes (30000), and full of the longest Sids it costs about 5 MB.
inline constexpr std::size_t kMaximoSidsLembrados = 32768;

// Refusals waiting for their 1-second delay. A person mistyping sends a few; beyond this a flood is
// under way and further refusals are not sent.
inline constexpr std::size_t kMaximoRecusasPendentes = 128;

// Passwords refused a moment ago are refused again without another PBKDF2 while the hash in force
// stays the same: a flood repeating a wrong password then costs no CPU. Kept briefly and few.
inline constexpr std::size_t kMaximoSenhasRecusadas = 256;
inline constexpr auto kValidadeSenhaRecusada = 10s;

// PBKDF2 checks of offers at once: one core always stays free of them.
inline int verificacoesSenhaSimultaneas() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

}  // namespace quorva
