// The agent's identity and password in force, shared by the offer check, the status writer and
// password changes. One instance lives for the whole agent process.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.h"
#include "base/resultado.h"
#include "base/valor_trocavel.h"
#include "platform/protecao.h"

namespace quorva {

inline constexpr std::size_t kMaxHistorico = 8;

// Lock order: muTrocaSenha before muEstado; muEstado before muBrokers; muEstado is never taken while
// muSessoes is held. Every method may be called from any thread.
class EstadoAgente {
 public:
  // Held for the whole of one password change (trocarSenha), so that changes run one at a time.
  std::mutex muTrocaSenha;

  // configAtual, guarded by muEstado.
  Config configAtual() const;
  void definirConfig(Config c);

  // The password hash in force, replaced as a whole and read without muEstado: a reader sees the old
  // or the new hash, never a mixture. Empty until set, and an empty hash matches nothing.
  std::shared_ptr<const std::string> senhaEmVigor() const { return senha_.ler(); }
  void definirSenhaEmVigor(std::string hash) { senha_.trocar(std::make_shared<const std::string>(std::move(hash))); }
  // Whether hashPW(id, senha) equals the hash in force (constant-time comparison). Hashes outside
  // every lock.
  bool confereSenha(std::string_view id, std::string_view senha) const;

  // Access history, newest first, at most kMaxHistorico entries; guarded by muEstado. The entry is
  // built by the caller (date, time, event).
  void adicionarHistorico(std::string entrada);
  std::vector<std::string> historico() const;

  // Runs f(configAtual, historico) under muEstado and returns its result: the status writer reads
  // Name, ID and the history and calls brokersUp within one hold. f must not call other methods of
  // this object that take muEstado, and may take only locks that come after muEstado.
  template <class F>
  decltype(auto) sobEstado(F&& f) const {
    std::lock_guard lk(muEstado_);
    return std::forward<F>(f)(std::as_const(config_), std::as_const(historico_));
  }

 private:
  mutable std::mutex muEstado_;
  Config config_;                       // muEstado_
  std::vector<std::string> historico_;  // muEstado_
  ValorTrocavel<std::string> senha_{std::make_shared<const std::string>()};
};

// A password change asked for by the technician: checks the current password against the hash in
// force (1 s delay and "a senha atual não confere" when wrong), validates the new one, writes
// config.json in pasta and only then replaces configAtual and the hash in force.
Erro trocarSenha(EstadoAgente& estado, const std::filesystem::path& pasta, std::string_view atual,
                 std::string_view nova, Protecao& protecao);

}  // namespace quorva
