// Download: a file sent in data messages with its SHA-256, resumable, with the panel's optional
// acknowledgements as flow control.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/contexto.h"

namespace quorva {

inline constexpr std::size_t kPedacoDownload = 15000;
inline constexpr std::int64_t kJanelaDownload = 33554432;
inline constexpr std::uint64_t kTetoFilaCanal = 1048576;
inline constexpr std::chrono::milliseconds kPassoEspera{5};
// A download waiting for the channel's queue to drain wakes at the queue's low mark; this often it
// also looks whether it was cancelled.
inline constexpr std::chrono::milliseconds kPassoCancelamento{100};
inline constexpr std::chrono::seconds kDesistenciaJanela{180};

// Request "get": gh, data messages (tag 1, r big-endian, up to 15,000 bytes), ge with the digest of
// the whole file. Runs on the request's own task until the file is sent, cancelled or given up.
// desistencia: the flow-control give-up (tests shorten it).
void get(const ContextoArquivos& c, std::uint32_t r, const std::string& p, std::int64_t off, bool fc,
         std::chrono::milliseconds desistencia = kDesistenciaJanela);

// Request "fc": raises the transfer's acknowledged offset.
void fc(Transferencias& xfers, std::uint32_t r, std::int64_t off);

// Request "cancel": closes and removes the transfer, download or upload.
void cancel(Transferencias& xfers, std::uint32_t r);

// Whether a cleaned path names a package (".zip") in the transfer area's outgoing folder, without
// "..".
bool ehPacoteDeSaida(Disco& disco, std::string_view caminhoLimpo);

}  // namespace quorva
