/*
 * Computes an incremental SHA-256 on an OpenSSL EVP context. ok_ records whether every step so far
 * has succeeded, so any single failure makes hex fail.
 */
#include "screen/ffmpeg_resumo.h"

#include "base/hex.h"

namespace quorva {

ResumoSha256::ResumoSha256() : ctx_(EVP_MD_CTX_new()) {
  ok_ = ctx_ != nullptr && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
}

void ResumoSha256::somar(std::span<const std::uint8_t> bytes) {
  if (ok_) ok_ = EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) == 1;
}

Resultado<std::string> ResumoSha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int n = 0;
  if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), md.data(), &n) != 1) return Falha{"falha ao calcular o SHA-256"};
  // Clearing ok_ after finalizing makes a later somar or hex fail instead of using the finished
  // context.
  ok_ = false;
  return hexMinusculo(std::span<const unsigned char>(md.data(), n));
}

Resultado<std::string> hexSha256De(std::span<const std::uint8_t> bytes) {
  ResumoSha256 r;
  r.somar(bytes);
  return r.hex();
}

}  // namespace quorva
