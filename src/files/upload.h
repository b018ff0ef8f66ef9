// Upload on the control channel: put, data messages (tag 2), pe; the size probe pq for resuming.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "files/contexto.h"

namespace quorva {

inline constexpr std::size_t kBufferEnvio = 1048576;

// Request "pq": {"t":"pq","r","size"} with the size an upload to p would resume from, -1 when none.
void pq(const ContextoArquivos& c, std::uint32_t r, const std::string& p);

// Request "put" (inline): pa when ready for data, er otherwise.
void putStart(const ContextoArquivos& c, std::uint32_t r, const std::string& p, std::int64_t size, std::int64_t off);

// A binary message of the control channel (inline): upload data when longer than 5 bytes and tagged
// 2, otherwise ignored.
void dadosEnvio(const ContextoArquivos& c, std::span<const std::uint8_t> mensagem);

// Request "pe" (inline): pr with the digest and size of the whole stored file, or er.
void putEnd(const ContextoArquivos& c, std::uint32_t r);

}  // namespace quorva
