// RTP packets of VP8 frames made the way the agent's packetizer makes them (RFC 7741): payload
// type 96 and SSRC 0 as placeholders, a 15-bit picture ID in every packet, S on a frame's first
// packet, the marker on its last, at most 1200 bytes, timestamps on the 90 kHz clock from the
// capture time. For the tests of the track, which must not depend on the real packetizer.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace quorva::teste {

class EmpacotadorTeste {
 public:
  explicit EmpacotadorTeste(std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now())
      : inicio_(inicio) {}

  // The packets of one frame, valid until the next call.
  std::span<const std::span<const std::uint8_t>> empacotar(std::span<const std::uint8_t> quadro,
                                                            std::chrono::steady_clock::time_point captura);

 private:
  std::chrono::steady_clock::time_point inicio_;
  std::uint16_t sequencia_ = 1000;
  std::uint16_t pictureId_ = 7;
  std::vector<std::vector<std::uint8_t>> pacotes_;
  std::vector<std::span<const std::uint8_t>> vistas_;
};

}  // namespace quorva::teste
