// The chat conversation between the technician and the person at the computer: its history, the
// window that shows it and the messages the user sends back.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/chat_msg.h"

namespace quorva {

// The chat window, implemented by the backend. Any thread may call these; none blocks on the window.
class JanelaChat {
 public:
  virtual ~JanelaChat() = default;
  // Starts the window's own thread, which opens the window and runs its loop; when the loop ends (the
  // user closed it, or fechar) that thread calls Conversa::janelaSaiu. Called only while no window
  // thread runs. May throw when the thread cannot be started.
  virtual void abrir() = 0;
  // Scrolls the list to the end; when the technician wrote, also beeps (and flashes when minimised).
  // Nothing when the window does not exist (yet).
  virtual void acordar(bool tecnicoEscreveu) = 0;
  // Asks the window to close; nothing when it does not exist.
  virtual void fechar() = 0;
};

// One per process. The chat lock guards only the history and the window-open flag, and is never
// held while calling the window or the sender, so neither can deadlock against it.
class Conversa {
 public:
  using Relogio = std::function<std::chrono::system_clock::time_point()>;
  // Sends a message to every live session whose control channel exists; failures are its own.
  using Enviar = std::function<void(const std::string& json)>;

  Conversa(JanelaChat& janela, Enviar enviar, Relogio relogio = [] { return std::chrono::system_clock::now(); });
  Conversa(const Conversa&) = delete;
  Conversa& operator=(const Conversa&) = delete;

  // A message from the technician: kept, and the window opened (or woken) to show it.
  void chatReceber(std::string_view texto);
  // A message the user sent from the window: kept, and sent to the technicians as
  // {"t":"chat","q":"Cliente","text":…,"h":…}.
  void chatClienteEnvia(std::string_view texto);
  // The last session has closed: the history goes and the window closes.
  void chatEncerrar();
  // A copy, for painting and copying.
  std::vector<chatMsg> chatHistorico() const;

  // Starts the window unless one is running.
  void chatAbrir();
  void chatAcordar(bool tecnicoEscreveu);

  // Called by the window's thread when its loop has ended.
  void janelaSaiu();
  bool janelaAberta() const;

 private:
  void guardar(chatMsg m);

  JanelaChat& janela_;
  const Enviar enviar_;
  const Relogio relogio_;
  mutable std::mutex mu_;
  std::vector<chatMsg> historico_;  // mu_
  bool janelaAberta_ = false;       // mu_
};

}  // namespace quorva
