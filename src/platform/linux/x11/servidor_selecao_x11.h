// The owner's side of the selection protocol: holds what the agent put on the clipboard and
// answers other clients' SelectionRequest events for as long as the agent owns CLIPBOARD, as ICCCM
// asks (TARGETS, TIMESTAMP, MULTIPLE, property None from obsolete clients, INCR for answers larger
// than one piece). A request it cannot or will not answer is refused, never left unanswered.
//
// Threads: the loop's thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/atomos_selecao_x11.h"
#include "platform/linux/x11/selecao_x11.h"

namespace quorva {

// One answer: its type and either 8-bit data or 32-bit items.
struct RespostaSelecao {
  Atom tipo = 0;
  int formato = 8;
  std::shared_ptr<const std::string> bytes;
  std::vector<long> itens;  // Xlib's form of 32-bit data
};

class ServidorSelecaoX11 {
 public:
  // pedaco: the largest answer written in one piece; larger ones go by INCR in pieces this size.
  ServidorSelecaoX11(Display* d, Window janela, const AtomosSelecaoX11& atomos, std::size_t pedaco)
      : d_(d), janela_(janela), atomos_(atomos), pedaco_(pedaco) {}

  // We own CLIPBOARD since `quando`, with this content.
  void assumir(ConteudoSelecao conteudo, Time quando);
  bool dono() const { return conteudo_.has_value(); }
  // The content converted to `alvo`; nothing when not held or not offered that way.
  std::optional<RespostaSelecao> responder(Atom alvo) const;

  void aoPedir(const XSelectionRequestEvent& e);
  void aoLimpar(const XSelectionClearEvent& e);
  // A property of another client's window changed (an INCR requestor took a piece).
  void aoMudarPropriedade(const XPropertyEvent& e);
  // Drops INCR answers whose requestor stopped taking pieces.
  void expirar();

 private:
  struct Envio {
    Window janela = 0;
    Atom propriedade = 0;
    Atom tipo = 0;
    std::shared_ptr<const std::string> dados;
    std::size_t enviados = 0;
    std::chrono::steady_clock::time_point passo;
  };

  // Writes the answer into the requestor's property, or starts INCR for a large one when allowed.
  bool entregar(Window janela, Atom propriedade, const RespostaSelecao& r, bool incr);
  bool multiplos(const XSelectionRequestEvent& e);
  void notificar(const XSelectionRequestEvent& e, Atom propriedade);
  void encerrar(std::vector<Envio>::iterator it);
  std::vector<long> alvos() const;

  Display* const d_;
  const Window janela_;
  const AtomosSelecaoX11& atomos_;
  const std::size_t pedaco_;
  std::optional<ConteudoSelecao> conteudo_;
  Time desde_ = 0;
  std::vector<Envio> envios_;
};

}  // namespace quorva
