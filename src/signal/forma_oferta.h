// The shape an offer must have before anything of it is kept or acted on: the bounds of
// limites_entrada.h on its Sid, Name and SDP.
#pragma once

#include <string_view>

#include "signal/envelope.h"

namespace quorva {

// At most kTamanhoMaximoSid bytes, each printable ASCII (0x20 to 0x7E). Empty is allowed: the
// console may leave the Sid out.
bool sidAceitavel(std::string_view sid);

// sidAceitavel(Sid), Name and SDP within their sizes, and the SDP's "m=" and "a=candidate:" lines
// within their counts.
bool ofertaNosLimites(const Msg& oferta);

}  // namespace quorva
