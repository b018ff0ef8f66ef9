// A data channel that the remote peer created on a peer connection.
//
// Lifecycle: handed over by the connection's aoCanal callback, already open; then, in this order
// and each at most once, the open event, the messages in arrival order, and the close event. The
// channel ends when either side closes it or when its connection closes (a connection closed by
// fechar() delivers no further events at all).
//
// Threads: the callbacks run on the connection's serial queue, one at a time, never on a
// GStreamer thread; set them inside aoCanal, which runs before any event of the channel. A
// callback may call any method, including fechar() of the channel or of the connection. The other
// methods may be called from any thread. What a callback throws is caught and logged.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace quorva {

// Low-queue notices of one channel, shared with the transport's handlers that raise them (which
// must not hold the channel itself).
class AvisoFila {
 public:
  void notificar();
  std::uint64_t contagem();
  // Whether another notice than the `visto`th came before `fim`.
  bool esperarOutro(std::uint64_t visto, std::chrono::steady_clock::time_point fim);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t avisos_ = 0;
};

class CanalDados {
 public:
  using AoEvento = std::function<void()>;
  using AoTexto = std::function<void(std::string_view)>;
  using AoBinario = std::function<void(std::span<const std::uint8_t>)>;

  virtual ~CanalDados() = default;
  CanalDados(const CanalDados&) = delete;
  CanalDados& operator=(const CanalDados&) = delete;

  const std::string& rotulo() const { return rotulo_; }

  void aoAbrir(AoEvento f);
  void aoFechar(AoEvento f);
  // A text message as it arrives. webrtcbin 1.22 hands a message longer than 65536 bytes over in
  // consecutive pieces, each of them of 65536 bytes or more except possibly the last, with nothing
  // that marks the last, cut anywhere (also inside a code point); the pieces of one message are
  // never mixed with other messages of this channel. Texts cut by a sender as enviarTexto does arrive as its pieces too.
  void aoTexto(AoTexto f);
  void aoBinario(AoBinario f);

  // A text of 1 byte to 8 MiB (kMaxTextoCanal). Up to 65536 bytes it is one message; a longer one
  // goes as consecutive messages of at most 65536 bytes, cut between code points (UTF-8 text stays
  // valid in every piece), and no other text or binary message of this channel goes out between
  // them: the receiving side joins them back (a JSON text is complete once it parses). webrtcbin
  // 1.22 would drop a longer single message, since it assumes the peer takes no more than 64 KiB.
  // Refused: an empty text (it breaks the channel), a longer one, and a text with a NUL byte.
  // Fails once the channel is closed; a failure part of the way leaves the pieces sent so far.
  virtual Erro enviarTexto(std::string_view texto) = 0;
  // One message of 1 to 65536 bytes; an empty or longer one is refused.
  virtual Erro enviarBinario(std::span<const std::uint8_t> dados) = 0;
  // Bytes accepted by enviar* and not yet handed to the transport; 0 once closed.
  virtual std::uint64_t bufferedAmount() const = 0;
  // Waits until bufferedAmount() has fallen to `limite` (woken by the transport's low-queue event,
  // not by polling) or `maximo` has passed, whichever comes first; whether it is at most `limite`
  // now. A closed channel answers at once.
  bool esperarFilaAte(std::uint64_t limite, std::chrono::milliseconds maximo);
  virtual bool estaAberto() const = 0;
  // Starts the closing handshake; the close event follows when the remote side has closed too.
  // Any number of times.
  virtual void fechar() = 0;

 protected:
  explicit CanalDados(std::string rotulo) : rotulo_(std::move(rotulo)) {}

  // Run the user's callbacks; called by implementations on the connection's queue. The close
  // event is delivered once; nothing is delivered after it.
  void entregarAbertura();
  void entregarFechamento();
  void entregarTexto(std::string_view texto);
  void entregarBinario(std::span<const std::uint8_t> dados);
  // Delivers nothing more, not even the close event, and drops the callbacks.
  void silenciar();
  // The send queue fell to the mark last asked for (or the channel closed): waiters look again.
  // Any thread, also the transport's (through avisoFila()); takes no lock but the waiters' own.
  void notificarFilaBaixa() { avisoFila_->notificar(); }
  const std::shared_ptr<AvisoFila>& avisoFila() const { return avisoFila_; }
  // Asks for notificarFilaBaixa when the send queue falls to `limite`. A channel whose queue only
  // changes through calls of its own notifies as it changes it instead.
  virtual void definirMarcaFila(std::uint64_t limite) { (void)limite; }

 private:
  const std::string rotulo_;
  mutable std::mutex mu_;
  std::shared_ptr<const AoEvento> aoAbrir_;
  std::shared_ptr<const AoEvento> aoFechar_;
  std::shared_ptr<const AoTexto> aoTexto_;
  std::shared_ptr<const AoBinario> aoBinario_;
  bool fechamentoEntregue_ = false;
  const std::shared_ptr<AvisoFila> avisoFila_ = std::make_shared<AvisoFila>();
};

}  // namespace quorva
