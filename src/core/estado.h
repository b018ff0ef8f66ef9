// The agent's identity and password in force, shared by the offer check, the status writer and
// password changes.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/resultado.h"
#include "platform/protecao.h"

namespace quorva {

class EstadoAgente {
 public:
  // Lock order: muTrocaSenha before muEstado; muEstado before muBrokers; never take muEstado while
  // holding muSessoes.
  std::mutex muTrocaSenha;
  mutable std::mutex muEstado;

  // configAtual and the access history are guarded by muEstado.
  Config configAtual() const;  // takes muEstado
  void definirConfig(Config c);  // takes muEstado

  // The password hash in force, replaced as a whole and read without a lock. Empty until set, and
  // an empty hash matches nothing.
  std::string senhaEmVigor() const;
  void definirSenhaEmVigor(std::string hash);
  bool confereSenha(std::string_view id, std::string_view senha) const;

  // Access history, newest first, at most 8 entries (the status file shows it). Takes muEstado.
  void adicionarHistorico(std::string entrada);
  std::vector<std::string> historico() const;

 private:
  Config config_;                       // muEstado
  std::vector<std::string> historico_;  // muEstado
  std::atomic<std::shared_ptr<const std::string>> senha_{std::make_shared<const std::string>()};
};

// A password change asked for by the technician: checks the current password (1 s delay when wrong),
// validates the new one, writes config.json in pasta and only then replaces the state in memory.
Erro trocarSenha(EstadoAgente& estado, const std::filesystem::path& pasta, std::string_view atual,
                 std::string_view nova, Protecao& protecao);

}  // namespace quorva
