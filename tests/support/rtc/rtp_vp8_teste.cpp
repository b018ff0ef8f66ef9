/*
 * Splits one VP8 frame into RTP packets, keeping the sequence number and picture ID running across
 * calls on the same instance. The packet bytes live in pacotes_, and the returned spans in vistas_
 * point into them, so each call clears and rebuilds both.
 */
#include "support/rtc/rtp_vp8_teste.h"

#include <algorithm>

namespace quorva::teste {

std::span<const std::span<const std::uint8_t>> EmpacotadorTeste::empacotar(std::span<const std::uint8_t> quadro,
                                                                           std::chrono::steady_clock::time_point captura) {
  constexpr std::size_t kCabecalhos = 12 + 4;  // RTP header, VP8 descriptor with a 15-bit picture ID
  // Leaves 1184 payload bytes per packet, so a 3000-byte frame becomes packets of 1184, 1184 and
  // 632 bytes.
  constexpr std::size_t kCarga = 1200 - kCabecalhos;
  // Microseconds times 90000/1000000 is times 9/100: one second after inicio_ gives 90000. The
  // cast wraps the value modulo 2^32.
  const auto ts = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(captura - inicio_).count() * 9 / 100);
  pacotes_.clear();
  vistas_.clear();
  // An empty frame produces no packets, yet the picture ID below still advances.
  for (std::size_t pos = 0; pos < quadro.size(); pos += kCarga) {
    const std::size_t n = std::min(kCarga, quadro.size() - pos);
    const bool ultimo = pos + n == quadro.size();
    const std::uint16_t seq = sequencia_++;
    // Byte 1 carries the marker on the last packet only, with payload type 96. The SSRC is zero.
    // Descriptor byte 12 sets X, plus S on the first packet; byte 13 sets I; bytes 14–15 set M and
    // hold the 15-bit picture ID.
    std::vector<std::uint8_t> p = {
        0x80, static_cast<std::uint8_t>((ultimo ? 0x80 : 0) | 96), static_cast<std::uint8_t>(seq >> 8),
        static_cast<std::uint8_t>(seq), static_cast<std::uint8_t>(ts >> 24), static_cast<std::uint8_t>(ts >> 16),
        static_cast<std::uint8_t>(ts >> 8), static_cast<std::uint8_t>(ts), 0, 0, 0, 0,
        static_cast<std::uint8_t>(0x80 | (pos == 0 ? 0x10 : 0)), 0x80,
        static_cast<std::uint8_t>(0x80 | ((pictureId_ >> 8) & 0x7F)), static_cast<std::uint8_t>(pictureId_)};
    p.insert(p.end(), quadro.begin() + static_cast<std::ptrdiff_t>(pos),
             quadro.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pacotes_.push_back(std::move(p));
  }
  // Picture ID 0x7FFF wraps to 0.
  pictureId_ = static_cast<std::uint16_t>((pictureId_ + 1) & 0x7FFF);
  for (const auto& p : pacotes_) vistas_.emplace_back(p);
  return vistas_;
}

}  // namespace quorva::teste
