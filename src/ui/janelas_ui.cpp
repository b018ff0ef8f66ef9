#include "ui/janelas_ui.h"

#include <cassert>

namespace quorva {

JanelaChatUi::JanelaChatUi(Ui& ui, ControleChat::Copiar copiar) : ui_(ui), copiar_(std::move(copiar)) {}

std::shared_ptr<FioJanela> JanelaChatUi::fio() const {
  std::lock_guard lk(mu_);
  return fio_;
}

void JanelaChatUi::abrir() {
  assert(conversa_ && "ligar() before the first window");
  Conversa& conversa = *conversa_;
  auto fio = ui_.abrir(chatOpcoesJanela(), std::make_unique<ControleChat>(conversa, copiar_),
                       [&conversa] { conversa.janelaSaiu(); });
  std::lock_guard lk(mu_);
  fio_ = std::move(fio);
}

void JanelaChatUi::acordar(bool tecnicoEscreveu) {
  // Outside mu_: the toolkit may run the posted call at once on its own thread.
  if (const auto f = fio()) {
    f->postar([tecnicoEscreveu](ControleJanela& c, JanelaAberta&) {
      static_cast<ControleChat&>(c).acordar(tecnicoEscreveu);  // the controller abrir() made
    });
  }
}

void JanelaChatUi::fechar() {
  if (const auto f = fio()) f->fechar();
}

JanelaDesenhoUi::JanelaDesenhoUi(Ui& ui, ControleDesenho::Capturado capturado)
    : ui_(ui), capturado_(std::move(capturado)) {}

std::shared_ptr<FioJanela> JanelaDesenhoUi::fio() const {
  std::lock_guard lk(mu_);
  return fio_;
}

void JanelaDesenhoUi::abrir() {
  assert(desenho_ && "ligar() before the first window");
  Desenho& desenho = *desenho_;
  auto fio = ui_.abrir(desenhoOpcoesJanela(), std::make_unique<ControleDesenho>(desenho, capturado_),
                       [&desenho] { desenho.janelaSaiu(); });
  std::lock_guard lk(mu_);
  fio_ = std::move(fio);
  // A request left in a window that closed never ran; the new window paints itself anyway.
  repintarPendente_->store(false);
}

void JanelaDesenhoUi::repintar() {
  // A flood of strokes leaves one request in the window's queue, not one per stroke.
  if (repintarPendente_->exchange(true)) return;
  if (const auto f = fio()) {
    f->postar([pendente = repintarPendente_](ControleJanela&, JanelaAberta& j) {
      pendente->store(false);
      j.invalidar();
    });
  } else {
    repintarPendente_->store(false);
  }
}

void JanelaDesenhoUi::fechar() {
  if (const auto f = fio()) f->fechar();
}

Chat::Chat(Ui& ui, Conversa::Enviar enviar, ControleChat::Copiar copiar, Conversa::Relogio relogio)
    : janela_(ui, std::move(copiar)), conversa_(janela_, std::move(enviar), std::move(relogio)) {
  janela_.ligar(conversa_);
}

Sobreposicao::Sobreposicao(Ui& ui, ControleDesenho::Capturado capturado, Desenho::Agendar agendar,
                           Desenho::Agora agora)
    : janela_(ui, std::move(capturado)), desenho_(janela_, std::move(agendar), std::move(agora)) {
  janela_.ligar(desenho_);
}

}  // namespace quorva
