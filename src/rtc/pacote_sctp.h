// Reading the chunk types of one SCTP packet (RFC 9260), as the data association sends it.
#pragma once

#include <cstdint>
#include <span>

namespace quorva {

// True when the packet carries a chunk that the peer answers at once: DATA or I-DATA (a SACK within
// 200 ms, at once for a retransmission) or HEARTBEAT (a HEARTBEAT ACK). A malformed packet, or a
// packet of answers only (SACK, HEARTBEAT ACK...), gives false.
bool pedeResposta(std::span<const std::uint8_t> pacote);

}  // namespace quorva
