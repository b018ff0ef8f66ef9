/*
 * Remembers refused passwords for a short while, as HMAC-SHA256 digests under a random key, tied
 * to the hash in force. Both public calls digest the password before taking mu_. Under the lock
 * they then sweep through varrer before comparing or appending, so every answer sees only live
 * entries of the current hash.
 */
#include "signal/senhas_recusadas.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>

namespace quorva {

SenhasRecusadas::SenhasRecusadas(Relogio relogio, std::size_t capacidade)
    : relogio_(std::move(relogio)), capacidade_(capacidade) {
  // If RAND_bytes fails, temChave_ stays false and resumir fails for every password, so nothing is
  // registered and no password is reported as refused.
  temChave_ = RAND_bytes(chave_.data(), static_cast<int>(chave_.size())) == 1;
}

bool SenhasRecusadas::resumir(std::string_view senha, Resumo& r) const {
  unsigned int n = 0;
  return temChave_ &&
         HMAC(EVP_sha256(), chave_.data(), static_cast<int>(chave_.size()),
              reinterpret_cast<const unsigned char*>(senha.data()), senha.size(), r.data(), &n) != nullptr &&
         n == r.size();
}

void SenhasRecusadas::varrer(std::string_view hashEmVigor, Instante agora) {
  if (hashEmVigor != hashEmVigor_) {
    itens_.clear();
    hashEmVigor_ = hashEmVigor;
  }
  while (!itens_.empty() && agora - itens_.front().first >= kValidadeSenhaRecusada) itens_.pop_front();
}

bool SenhasRecusadas::recusadaHaPouco(std::string_view hashEmVigor, std::string_view senha) {
  Resumo r;
  if (!resumir(senha, r)) return false;
  std::lock_guard lk(mu_);
  varrer(hashEmVigor, relogio_());
  return std::any_of(itens_.begin(), itens_.end(), [&r](const auto& item) {
    return CRYPTO_memcmp(item.second.data(), r.data(), r.size()) == 0;
  });
}

void SenhasRecusadas::registrar(std::string_view hashEmVigor, std::string_view senha) {
  Resumo r;
  if (!resumir(senha, r) || capacidade_ == 0) return;
  std::lock_guard lk(mu_);
  const Instante agora = relogio_();
  varrer(hashEmVigor, agora);
  // At capacity the oldest entry is dropped to make room for the new one.
  if (itens_.size() >= capacidade_) itens_.pop_front();
  itens_.emplace_back(agora, r);
}

}  // namespace quorva
