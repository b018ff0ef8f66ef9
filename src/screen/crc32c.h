// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78), the change detector of captured screens.
// Chained like zlib's crc32: start with 0 and pass each result into the next call. Any thread.
#pragma once

#include <cstdint>
#include <span>

namespace quorva {

// The fastest implementation this processor runs (SSE4.2 when present, else the table).
std::uint32_t crc32c(std::uint32_t crc, std::span<const std::uint8_t> dados);

// Both implementations, for tests and benchmarks; crc32cSse42 only where crc32cSse42Disponivel().
std::uint32_t crc32cTabela(std::uint32_t crc, std::span<const std::uint8_t> dados);
std::uint32_t crc32cSse42(std::uint32_t crc, std::span<const std::uint8_t> dados);
bool crc32cSse42Disponivel();

}  // namespace quorva
