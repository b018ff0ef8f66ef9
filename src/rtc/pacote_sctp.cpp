/*
 * Walks the chunks of one SCTP packet after its 12-byte common header to spot any chunk that the
 * peer must answer.
 */
#include "rtc/pacote_sctp.h"

#include <cstddef>

namespace quorva {
namespace {

constexpr std::size_t kCabecalhoComum = 12;
constexpr std::size_t kCabecalhoBloco = 4;

constexpr std::uint8_t kData = 0;
constexpr std::uint8_t kHeartbeat = 4;
constexpr std::uint8_t kIData = 64;

}  // namespace

bool pedeResposta(std::span<const std::uint8_t> pacote) {
  std::size_t i = kCabecalhoComum;
  while (i + kCabecalhoBloco <= pacote.size()) {
    const std::uint8_t tipo = pacote[i];
    const std::size_t tamanho = (std::size_t{pacote[i + 2]} << 8) | pacote[i + 3];
    // A chunk length counts its own 4-byte header, so a length below 4 or one reaching past the
    // end marks the packet as malformed.
    if (tamanho < kCabecalhoBloco || i + tamanho > pacote.size()) return false;
    if (tipo == kData || tipo == kIData || tipo == kHeartbeat) return true;
    // Chunks are padded to a multiple of four bytes.
    i += (tamanho + 3) & ~std::size_t{3};
  }
  return false;
}

}  // namespace quorva
