// Another client of the display, as an application beside the agent would be: it watches who owns
// CLIPBOARD (XFixes), asks the owner for conversions the raw way, or takes CLIPBOARD and never
// answers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/conexao_x11.h"

namespace quorva::teste {

class ClienteSelecao {
 public:
  // Connects to the display; throws when it cannot.
  explicit ClienteSelecao(const std::string& display);

  unsigned long atomo(const std::string& nome);
  unsigned long janela() const { return janela_; }

  // Forgets the owner changes seen so far, so that esperarDono() waits for a later one.
  void esquecerMudancas();
  // Waits (10 s at most) until CLIPBOARD gets an owner (comDono) or loses its owner to none;
  // false when that did not happen.
  bool esperarDono(bool comDono = true);

  // Asks the owner to convert CLIPBOARD to `alvo` into `propriedade` of our window (None is what
  // an obsolete client sends) and waits (10 s at most) for the answer: the property it names (None
  // for a refusal); nothing when no answer came.
  std::optional<unsigned long> pedir(unsigned long alvo, unsigned long propriedade);
  // A property of our window: its type and 8-bit data, or its 32-bit items.
  unsigned long tipo(unsigned long propriedade);
  std::string bytes(unsigned long propriedade);
  std::vector<long> itens(unsigned long propriedade);
  void escreverItens(unsigned long propriedade, unsigned long tipo, const std::vector<long>& itens);

  // The conversions other clients asked of us since the last call (we never answer them).
  int pedidosRecebidos();

  // Takes CLIPBOARD and never answers a request; the window has WM_CLASS `classe` and this
  // process's id in _NET_WM_PID.
  void assumirSemResponder(const std::string& classe);

 private:
  std::unique_ptr<ConexaoX11> conexao_;
  unsigned long janela_ = 0;
  unsigned long clipboard_ = 0;
  int eventoFixes_ = 0;
};

}  // namespace quorva::teste
