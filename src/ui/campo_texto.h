// The chat's single-line input field as text and caret: what the window's own text field edits.
// Positions are code points, so the caret never stands inside a character and the limit counts
// what the person sees.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/chat_msg.h"

namespace quorva {

class CampoTexto {
 public:
  explicit CampoTexto(std::size_t limite = maxCaracteresMensagem) : limite_(limite) {}

  // Typed or pasted text replaces the selection at the caret. Control characters (below 32) are
  // dropped; only what fits under the limit goes in, the way a limited edit control cuts a paste.
  // True when the text changed.
  bool inserir(std::string_view utf8);
  // A paste takes the clipboard's first line only: the field holds one line.
  bool colar(std::string_view utf8);
  bool apagarAntes();   // Backspace
  bool apagarDepois();  // Delete
  bool apagarSelecao();

  // Caret moves; estender (Shift held) keeps the anchor and so grows or shrinks the selection.
  // Without it, Left and Right over a selection collapse it to its start or end.
  void esquerda(bool estender);
  void direita(bool estender);
  void inicio(bool estender);
  void fim(bool estender);
  void moverPara(std::size_t posicao, bool estender);
  void selecionarTudo();
  void limpar();

  bool temSelecao() const { return cursor_ != ancora_; }
  std::size_t selecaoIni() const { return cursor_ < ancora_ ? cursor_ : ancora_; }
  std::size_t selecaoFim() const { return cursor_ < ancora_ ? ancora_ : cursor_; }
  std::size_t cursor() const { return cursor_; }
  std::size_t tamanho() const { return t_.size(); }
  bool vazio() const { return t_.empty(); }
  // Nothing but white space: Enter sends nothing.
  bool emBranco() const;

  std::string texto() const { return trecho(0, t_.size()); }
  std::string selecao() const { return trecho(selecaoIni(), selecaoFim()); }
  // UTF-8 of code points [ini, fim), for measuring and painting.
  std::string trecho(std::size_t ini, std::size_t fim) const;

 private:
  std::size_t limite_;
  std::u32string t_;
  std::size_t cursor_ = 0;
  std::size_t ancora_ = 0;
};

}  // namespace quorva
