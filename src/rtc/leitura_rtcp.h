// Reading one RTCP compound packet (reduced-size packets included).
#pragma once

#include <cstdint>
#include <span>

#include "rtc/relatorio_recepcao.h"

namespace quorva {

// Report blocks of receiver reports, and PLI/FIR feedback messages. Packets of other types (known
// or not) are skipped, and so are a receiver report whose blocks overrun its length and feedback
// too short for its two SSRCs; an invalid compound (bad version, lengths that do not add up to the
// whole, truncated) yields nothing.
LeituraRtcp lerRtcp(std::span<const std::uint8_t> pacote);

}  // namespace quorva
