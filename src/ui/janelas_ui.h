// The chat window and the drawing overlay over the platform's window toolkit.
//
// Construction: a Conversa needs its JanelaChat, and the window needs the Conversa (its controller
// reads the history and sends; its thread reports leaving). The owners Chat and Sobreposicao hold
// both: the window is made first, the conversation (or drawing) with it, then the two are joined
// with ligar() before either is used. The toolkit's window threads refer to the owner, so they must
// have ended (the Ui stopped) before the owner goes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui.h"
#include "ui/chat.h"
#include "ui/desenho.h"
#include "ui/janela_chat.h"
#include "ui/janela_desenho.h"

namespace quorva {

class JanelaChatUi : public JanelaChat {
 public:
  JanelaChatUi(Ui& ui, ControleChat::Copiar copiar);
  // Once, before the first abrir().
  void ligar(Conversa& conversa) { conversa_ = &conversa; }

  void abrir() override;
  void acordar(bool tecnicoEscreveu) override;
  void fechar() override;

 private:
  // The handle of the last window; it may belong to a window that has closed, which is harmless:
  // posting to it does nothing.
  std::shared_ptr<FioJanela> fio() const;

  Ui& ui_;
  const ControleChat::Copiar copiar_;
  Conversa* conversa_ = nullptr;
  mutable std::mutex mu_;
  std::shared_ptr<FioJanela> fio_;  // mu_
};

class JanelaDesenhoUi : public JanelaDesenho {
 public:
  JanelaDesenhoUi(Ui& ui, ControleDesenho::Capturado capturado);
  void ligar(Desenho& desenho) { desenho_ = &desenho; }

  void abrir() override;
  void repintar() override;
  void fechar() override;

 private:
  std::shared_ptr<FioJanela> fio() const;

  Ui& ui_;
  const ControleDesenho::Capturado capturado_;
  Desenho* desenho_ = nullptr;
  // A repaint is posted and has not run yet; shared with the posted call, which may outlive this.
  const std::shared_ptr<std::atomic<bool>> repintarPendente_ = std::make_shared<std::atomic<bool>>(false);
  mutable std::mutex mu_;
  std::shared_ptr<FioJanela> fio_;  // mu_
};

// The chat: the conversation and its window, joined.
class Chat {
 public:
  Chat(Ui& ui, Conversa::Enviar enviar, ControleChat::Copiar copiar,
       Conversa::Relogio relogio = [] { return std::chrono::system_clock::now(); });
  Chat(const Chat&) = delete;
  Chat& operator=(const Chat&) = delete;
  Conversa& conversa() { return conversa_; }

 private:
  JanelaChatUi janela_;
  Conversa conversa_;
};

// The drawing overlay: the strokes and their window, joined.
class Sobreposicao {
 public:
  Sobreposicao(Ui& ui, ControleDesenho::Capturado capturado, Desenho::Agendar agendar,
               Desenho::Agora agora = [] { return Desenho::Relogio::now(); });
  Sobreposicao(const Sobreposicao&) = delete;
  Sobreposicao& operator=(const Sobreposicao&) = delete;
  Desenho& desenho() { return desenho_; }

 private:
  JanelaDesenhoUi janela_;
  Desenho desenho_;
};

}  // namespace quorva
