#include "screen/quadros.h"

#include <array>
#include <cstring>
#include <limits>

namespace quorva {

bool sendFrame(CanalDados& canal, std::uint32_t numero, std::span<const std::uint8_t> jpeg) {
  const std::size_t total = (jpeg.size() + kBytesPorPedaco - 1) / kBytesPorPedaco;
  if (total > std::numeric_limits<std::uint16_t>::max()) return false;
  std::array<std::uint8_t, kCabecalhoPedaco + kBytesPorPedaco> msg;
  msg[0] = static_cast<std::uint8_t>(numero >> 24);
  msg[1] = static_cast<std::uint8_t>(numero >> 16);
  msg[2] = static_cast<std::uint8_t>(numero >> 8);
  msg[3] = static_cast<std::uint8_t>(numero);
  msg[6] = static_cast<std::uint8_t>(total >> 8);
  msg[7] = static_cast<std::uint8_t>(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto pedaco = jpeg.subspan(i * kBytesPorPedaco, std::min(kBytesPorPedaco, jpeg.size() - i * kBytesPorPedaco));
    msg[4] = static_cast<std::uint8_t>(i >> 8);
    msg[5] = static_cast<std::uint8_t>(i);
    std::memcpy(msg.data() + kCabecalhoPedaco, pedaco.data(), pedaco.size());
    if (canal.enviarBinario(std::span(msg).first(kCabecalhoPedaco + pedaco.size()))) return false;
  }
  return true;
}

PlanoQuadros::Decisao PlanoQuadros::decidir(std::uint32_t crc, bool forcar, bool refinamento,
                                            Relogio::time_point agora) {
  const bool mudou = crc != ultimoCrc_;
  if (mudou) {
    mudouEm_ = agora;
    refinado_ = false;
  }
  const bool refinar = refinamento && !mudou && (refinado_ || agora - mudouEm_ >= kEsperaRefinar);
  Decisao d;
  d.enviar = forcar || mudou || (refinar && !refinado_) || agora - enviadoEm_ >= kIntervaloManter;
  if (!d.enviar) return d;
  d.refinar = refinar && !forcar;
  if (d.refinar) refinado_ = true;
  ultimoCrc_ = crc;
  return d;
}

}  // namespace quorva
