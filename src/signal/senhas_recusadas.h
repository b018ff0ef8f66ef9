// Passwords that offers carried and that were refused a moment ago, so that a flood repeating a
// wrong password is refused without a PBKDF2 for each offer.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "signal/limites_entrada.h"

namespace quorva {

// Thread-safe. Passwords are kept only as HMAC-SHA256 digests under a key drawn at construction and
// never stored; each entry lives kValidadeSenhaRecusada, at most `capacidade` of them (the oldest
// goes first). Entries belong to one hash in force: a different hash empties the memory, so a
// password change can never leave a now-valid password marked as refused.
class SenhasRecusadas {
 public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  explicit SenhasRecusadas(Relogio relogio = &std::chrono::steady_clock::now,
                           std::size_t capacidade = kMaximoSenhasRecusadas);

  // Whether senha was registered against hashEmVigor less than kValidadeSenhaRecusada ago.
  bool recusadaHaPouco(std::string_view hashEmVigor, std::string_view senha);
  // senha did not match hashEmVigor.
  void registrar(std::string_view hashEmVigor, std::string_view senha);

 private:
  using Resumo = std::array<unsigned char, 32>;
  using Instante = std::chrono::steady_clock::time_point;

  bool resumir(std::string_view senha, Resumo& r) const;
  // Under mu_: forgets expired entries, and all of them when hashEmVigor is not theirs.
  void varrer(std::string_view hashEmVigor, Instante agora);

  const Relogio relogio_;
  const std::size_t capacidade_;
  std::array<unsigned char, 32> chave_{};
  bool temChave_ = false;  // without random bytes nothing is remembered
  std::mutex mu_;
  std::string hashEmVigor_;
  std::deque<std::pair<Instante, Resumo>> itens_;  // oldest first
};

}  // namespace quorva
