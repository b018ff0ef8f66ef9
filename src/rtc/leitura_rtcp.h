// Reading one RTCP compound packet (reduced-size packets included).
#pragma once

#include <cstdint>
#include <span>

#include "rtc/relatorio_recepcao.h"

namespace quorva {

// Report blocks of receiver reports, and PLI/FIR feedback messages. Other packets, and anything
// after a malformed packet, are ignored; an invalid compound yields nothing.
LeituraRtcp lerRtcp(std::span<const std::uint8_t> pacote);

}  // namespace quorva
