// Settings of a new peer connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace quorva {

struct ConfigConexao {
  // STUN servers as "stun:host:port". webrtcbin takes a single STUN server: the first entry is
  // used and the others are ignored. Empty: host candidates only.
  std::vector<std::string> stun;
};

// "stun:host:port" in the form webrtcbin's stun-server wants, "stun://host:port". A URL already
// in that form is kept. Anything else (another scheme, no host, a port that is not 1 to 65535)
// is refused.
Resultado<std::string> urlStunGst(std::string_view url);

}  // namespace quorva
