// Tunable values of the broker links and of the message intake, kept together.
#pragma once

#include <chrono>
#include <string_view>

namespace quorva {

using namespace std::chrono_literals;

inline constexpr auto kKeepAliveMqtt = 30s;
// Covers the TCP dial, the TLS handshake and the CONNACK of one attempt.
inline constexpr auto kTempoConexaoMqtt = 30s;
// Until the first connection succeeds, one attempt every so often.
inline constexpr auto kIntervaloPrimeiraConexao = 10s;
// After a lost connection the waits double from the first to the last (each drawn within 20%).
inline constexpr auto kEsperaReconexaoMinima = 1s;
inline constexpr auto kEsperaReconexaoMaxima = 60s;
// Time the broker gets to take what is still queued when the link is closed.
inline constexpr auto kTempoDesconexaoMqtt = 250ms;

inline constexpr std::string_view kPrefixoIdCliente = "qrva-";

// A drop is logged at the 1st, the (1 + this)th, ... drop.
inline constexpr int kIntervaloAvisoDescartes = 50;

// How long a signalling id counts as seen.
inline constexpr auto kValidadeSid = 600s;

}  // namespace quorva
