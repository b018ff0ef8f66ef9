// What the RTCP of the shared video track tells: the reception reports of the remote receiver
// and its key-frame requests.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace quorva {

// One reception report block of an RTCP receiver report.
struct RelatorioRecepcao {
  std::uint32_t ssrc = 0;            // the media source reported on
  std::uint8_t fracaoPerdida = 0;    // fraction lost, in 1/256
  std::int32_t perdaAcumulada = 0;   // cumulative number of packets lost (24-bit signed)
  std::uint32_t maiorSequencia = 0;  // extended highest sequence number received
  std::uint32_t jitter = 0;          // interarrival jitter, RTP timestamp units
  std::uint32_t lsr = 0;             // middle 32 bits of the NTP time of the last SR, 0 if none
  std::uint32_t dlsr = 0;            // delay since that SR, in 1/65536 s
  bool operator==(const RelatorioRecepcao&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RelatorioRecepcao& r);

// The useful content of one RTCP compound packet.
struct LeituraRtcp {
  std::vector<RelatorioRecepcao> relatorios;  // report blocks of its receiver reports, in order
  int pedidosQuadroChave = 0;                 // picture loss indications plus full intra requests
};

}  // namespace quorva
