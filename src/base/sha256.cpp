/*
 * Wraps OpenSSL's digest API: novoSha256 returns an initialized SHA-256 context or null, the
 * caller feeds it, and hexSha256 finalizes it into lowercase hex or a failure.
 */
#include "base/sha256.h"

#include <array>
#include <span>

#include "base/hex.h"

namespace quorva {

EstadoSha256 novoSha256() {
  EstadoSha256 h{EVP_MD_CTX_new(), EVP_MD_CTX_free};
  if (h && EVP_DigestInit_ex(h.get(), EVP_sha256(), nullptr) != 1) h.reset();
  return h;
}

Resultado<std::string> hexSha256(EVP_MD_CTX* h) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(h, md.data(), &n) != 1) return Falha{std::string(kFalhaSha256)};
  return hexMinusculo(std::span<const unsigned char>(md.data(), n));
}

}  // namespace quorva
