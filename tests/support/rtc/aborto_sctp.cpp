#include "support/rtc/aborto_sctp.h"

namespace quorva::teste {
namespace {

constexpr std::size_t kCabecalhoComum = 12;
constexpr std::uint8_t kAbort = 6;

// CRC32c (Castagnoli, reflected polynomial 0x82F63B78), bit by bit: a few packets per test.
std::uint32_t crc32c(std::span<const std::uint8_t> dados) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : dados) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

std::vector<std::uint8_t> abortoSctp(std::span<const std::uint8_t> modelo) {
  if (modelo.size() < kCabecalhoComum) return {};
  // Ports and verification tag as the model has them; checksum zero while it is computed.
  std::vector<std::uint8_t> p(modelo.begin(), modelo.begin() + 8);
  p.insert(p.end(), {0, 0, 0, 0});
  // The chunk: type, flags (T bit clear: the tag is the receiver's), length 4.
  p.insert(p.end(), {kAbort, 0, 0, 4});
  // SCTP carries the CRC32c least significant byte first.
  const std::uint32_t soma = crc32c(p);
  for (int i = 0; i < 4; ++i) p[8 + i] = static_cast<std::uint8_t>(soma >> (8 * i));
  return p;
}

}  // namespace quorva::teste
