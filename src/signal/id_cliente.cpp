/*
 * Makes an MQTT client id from the prefix and six random bytes in lowercase hex, failing when
 * OpenSSL gives no random bytes.
 */
#include "signal/id_cliente.h"

#include <openssl/rand.h>

#include <array>

#include "base/hex.h"
#include "signal/parametros_mqtt.h"

namespace quorva {

Resultado<std::string> novoIdCliente() {
  std::array<unsigned char, 6> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    return Falha{"sem bytes aleatórios para o id do cliente MQTT"};
  return std::string(kPrefixoIdCliente) + hexMinusculo(bytes);
}

}  // namespace quorva
