/*
 * Reference console sealing for tests. topicoConsole derives a topic from a SHA-256 hex prefix.
 * Sealing compresses the JSON and passes it with a fresh random nonce to envelopeManual; opening
 * reverses this through abrirManual and inflateBruto.
 */
#include "support/envelope_console.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <span>
#include <stdexcept>

#include "base/base64.h"
#include "support/selagem_manual.h"

namespace quorva::teste {
std::string topicoConsole(std::string_view id) {
  const std::string entrada = "quorva-topic:" + std::string(id);
  unsigned char d[32];
  unsigned int n = 0;
  if (EVP_Digest(entrada.data(), entrada.size(), d, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha256");
  std::string hex;
  char par[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(par, sizeof par, "%02x", d[i]);
    hex += par;
  }
  // 30 hex digits are the first 15 bytes of the digest.
  return "radiruzizo/v1/qrv" + hex.substr(0, 30) + "/s";
}

std::string selarConsole(const ChaveConsole& chave, const nlohmann::ordered_json& msg) {
  return selarTextoConsole(chave, msg.dump());
}

std::string selarTextoConsole(const ChaveConsole& chave, std::string_view json) {
  unsigned char nonce[12];
  // Each seal draws a new nonce, since AES-GCM needs a nonce that never repeats under one key.
  if (RAND_bytes(nonce, sizeof nonce) != 1) throw std::runtime_error("RAND_bytes");
  return envelopeManual(chave, nonce, deflateBruto(bytesDe(json), 9));
}

std::optional<std::string> abrirConsole(const ChaveConsole& chave, std::string_view selado) {
  const auto corpo = abrirManual(chave, selado);
  // Nothing when the envelope does not open.
  if (!corpo) return std::nullopt;
  return inflateBruto(*corpo);
}

}  // namespace quorva::teste
