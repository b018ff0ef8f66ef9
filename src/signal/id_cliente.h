// The MQTT client id of one broker link.
#pragma once

#include <string>

#include "base/resultado.h"

namespace quorva {

// "qrva-" + 12 lowercase hex characters from 6 bytes of the cryptographic random source.
Resultado<std::string> novoIdCliente();

}  // namespace quorva
