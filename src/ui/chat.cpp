#include "ui/chat.h"

#include <nlohmann/json.hpp>

namespace quorva {

Conversa::Conversa(JanelaChat& janela, Enviar enviar, Relogio relogio)
    : janela_(janela), enviar_(std::move(enviar)), relogio_(std::move(relogio)) {}

void Conversa::guardar(chatMsg m) {
  std::lock_guard lk(mu_);
  historico_.push_back(std::move(m));
}

void Conversa::chatReceber(std::string_view texto) {
  std::string limpo = chatLimpar(texto);
  if (limpo.empty()) return;
  guardar({std::string(quemTecnico), std::move(limpo), chatHora(relogio_()), false});
  chatAbrir();
  chatAcordar(true);
}

void Conversa::chatClienteEnvia(std::string_view texto) {
  std::string limpo = chatLimpar(texto);
  if (limpo.empty()) return;
  // One clock reading stamps both the history entry and the message sent.
  const std::string hora = chatHora(relogio_());
  nlohmann::ordered_json j;
  j["t"] = "chat";
  j["q"] = quemCliente;
  j["text"] = limpo;
  j["h"] = hora;
  guardar({std::string(quemCliente), std::move(limpo), hora, true});
  try {
    enviar_(j.dump());
  } catch (...) {
    // Not reported: the message stays in the history, as when no session is open.
  }
  chatAcordar(false);
}

void Conversa::chatEncerrar() {
  {
    std::lock_guard lk(mu_);
    historico_.clear();
  }
  janela_.fechar();
}

std::vector<chatMsg> Conversa::chatHistorico() const {
  std::lock_guard lk(mu_);
  return historico_;
}

void Conversa::chatAbrir() {
  {
    std::lock_guard lk(mu_);
    if (janelaAberta_) return;
    janelaAberta_ = true;
  }
  try {
    janela_.abrir();
  } catch (...) {
    // No thread started, so none will clear the flag: the next message tries again.
    janelaSaiu();
    throw;
  }
}

void Conversa::chatAcordar(bool tecnicoEscreveu) { janela_.acordar(tecnicoEscreveu); }

void Conversa::janelaSaiu() {
  std::lock_guard lk(mu_);
  janelaAberta_ = false;
}

bool Conversa::janelaAberta() const {
  std::lock_guard lk(mu_);
  return janelaAberta_;
}

}  // namespace quorva
