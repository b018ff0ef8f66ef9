/*
 * Implements the shared agent state. Config and history are copied in and out under muEstado_, the
 * password check reads a snapshot of the hash without that lock, and trocarSenha writes the file
 * before it touches memory.
 */
#include "core/estado.h"

#include <chrono>
#include <thread>

#include "core/senha.h"

namespace quorva {

Config EstadoAgente::configAtual() const {
  std::lock_guard lk(muEstado_);
  return config_;
}

void EstadoAgente::definirConfig(Config c) {
  std::lock_guard lk(muEstado_);
  config_ = std::move(c);
}

bool EstadoAgente::confereSenha(std::string_view id, std::string_view senha) const {
  return senhaConfere(id, senha, *senhaEmVigor());
}

void EstadoAgente::adicionarHistorico(std::string entrada) {
  std::lock_guard lk(muEstado_);
  // The newest entry goes to the front; with 8 entries held, a ninth pushes the oldest off the
  // end.
  historico_.insert(historico_.begin(), std::move(entrada));
  if (historico_.size() > kMaxHistorico) historico_.resize(kMaxHistorico);
}

std::vector<std::string> EstadoAgente::historico() const {
  std::lock_guard lk(muEstado_);
  return historico_;
}

Erro trocarSenha(EstadoAgente& estado, const std::filesystem::path& pasta, std::string_view atual,
                 std::string_view nova, Protecao& protecao) {
  // Held through the check, the delay and the write, so a wrong guess also delays any other change
  // waiting behind it.
  std::lock_guard troca(estado.muTrocaSenha);
  Config copia = estado.configAtual();
  if (!estado.confereSenha(copia.ID, atual)) {
    // Throttles guessing from a session.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return falhou("a senha atual não confere");
  }
  if (Erro e = validarSenhaNova(nova)) return e;
  copia.PW = hashPW(copia.ID, nova);
  // If the write fails, memory keeps the old config and hash.
  if (gravarConfig(pasta, copia, protecao)) return falhou("não foi possível gravar a nova senha neste computador");
  const std::string novoHash = copia.PW;
  estado.definirConfig(std::move(copia));
  estado.definirSenhaEmVigor(novoHash);
  return {};
}

}  // namespace quorva
