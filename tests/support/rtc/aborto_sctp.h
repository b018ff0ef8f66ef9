// The SCTP ABORT that a peer sends when it drops its data association, as browsers do on close().
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorva::teste {

// An ABORT packet (RFC 9260, 3.3.7) on the association of `modelo`, any packet that the same peer
// sent on it: its ports and verification tag are reused, and the checksum (CRC32c) is recomputed.
// Empty when `modelo` is shorter than an SCTP common header.
std::vector<std::uint8_t> abortoSctp(std::span<const std::uint8_t> modelo);

}  // namespace quorva::teste
