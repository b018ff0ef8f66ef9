// The requestor's side of the selection protocol: asks the owner of CLIPBOARD for one conversion
// into a property of our window and reads the answer, in one piece or by INCR, up to a limit. Past
// the limit the owner is let finish its INCR transfer, which is then dropped unread.
//
// Threads: the loop's thread runs everything but EsperaConversao::aguardar, which the caller waiting
// for the answer runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/linux/x11/atomos_selecao_x11.h"
#include "platform/linux/x11/selecao_x11.h"

namespace quorva {

// Where one conversion's answer meets the thread that waits for it.
class EsperaConversao {
 public:
  // The owner sent something (an INCR piece): the silence limit starts again.
  void progredir();
  void concluir(Conversao c);
  // The answer, once it came; nothing when the owner stayed silent for `silencio` or the whole
  // exceeded `total`.
  std::optional<Conversao> aguardar(std::chrono::milliseconds silencio, std::chrono::milliseconds total);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Conversao> fim_;
  std::chrono::steady_clock::time_point progresso_ = std::chrono::steady_clock::now();
};

class LeitorSelecaoX11 {
 public:
  LeitorSelecaoX11(Display* d, Window janela, const AtomosSelecaoX11& atomos)
      : d_(d), janela_(janela), atomos_(atomos) {}

  // Asks for `alvo` with the request time `quando`; the answer, cut at `limite` bytes of data, goes
  // to `espera`. A read still under way is dropped.
  void iniciar(Atom alvo, Time quando, std::size_t limite, std::shared_ptr<EsperaConversao> espera);
  // The waiter of `espera` gave up: its read, if still under way, is dropped.
  void abandonar(const EsperaConversao* espera);

  void aoNotificar(const XSelectionEvent& e);
  // A property of our window changed.
  void aoMudarPropriedade(const XPropertyEvent& e);

 private:
  struct Leitura {
    std::shared_ptr<EsperaConversao> espera;
    Atom alvo = 0;
    Atom propriedade = 0;
    Time quando = 0;
    std::size_t limite = 0;
    bool incr = false;
    Conversao conversao;
  };

  // Reads the property into the answer and deletes it. False when there is no such property.
  bool lerPropriedade(Leitura& l, bool& vazia);
  std::size_t restante(const Leitura& l) const;
  void concluir();
  void escoar(const XPropertyEvent& e);

  Display* const d_;
  const Window janela_;
  const AtomosSelecaoX11& atomos_;
  std::optional<Leitura> atual_;
  // The property of an INCR transfer past its limit, which the owner is let finish.
  std::optional<Atom> escoando_;
  int proxima_ = 0;  // which of atomos_.leitura the next read uses
};

}  // namespace quorva
