/*
 * Edits a code-point string with a caret and an anchor whose span is the selection. Input arrives
 * as UTF-8 and is decoded before insertion; trecho encodes it back. Every edit leaves caret and
 * anchor within the text, and each edit that changes the text collapses the selection.
 */
#include "ui/campo_texto.h"

#include <algorithm>

#include "base/utf8.h"

namespace quorva {

bool CampoTexto::inserir(std::string_view utf8) {
  std::u32string novo;
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint cp = lerCodePoint(utf8, i);
    i += cp.tamanho;
    // Each decoded code point below 32 is dropped, so a text made only of control characters
    // inserts nothing.
    if (cp.valor >= 32) novo += cp.valor;
  }
  if (novo.empty()) return false;
  const std::size_t ini = selecaoIni(), fim = selecaoFim();
  // Room counts the selected code points as freed: with limit 10 and a text of 9 holding 3
  // selected, 10 - 6 = 4 fit.
  const std::size_t cabe = limite_ - (t_.size() - (fim - ini));
  if (cabe == 0) return false;  // a full field keeps its selection, as an edit control does
  if (novo.size() > cabe) novo.resize(cabe);
  t_.replace(ini, fim - ini, novo);
  cursor_ = ancora_ = ini + novo.size();
  return true;
}

bool CampoTexto::colar(std::string_view utf8) {
  // find gives npos when a break is absent, so text with neither break goes through whole;
  // otherwise it stops at the first \r or \n.
  return inserir(utf8.substr(0, std::min(utf8.find('\r'), utf8.find('\n'))));
}

bool CampoTexto::apagarSelecao() {
  if (!temSelecao()) return false;
  const std::size_t ini = selecaoIni();
  t_.erase(ini, selecaoFim() - ini);
  cursor_ = ancora_ = ini;
  return true;
}

bool CampoTexto::apagarAntes() {
  if (apagarSelecao()) return true;
  if (cursor_ == 0) return false;
  t_.erase(--cursor_, 1);
  ancora_ = cursor_;
  return true;
}

bool CampoTexto::apagarDepois() {
  if (apagarSelecao()) return true;
  // Delete at the end of the text changes nothing and reports false.
  if (cursor_ >= t_.size()) return false;
  t_.erase(cursor_, 1);
  return true;
}

void CampoTexto::moverPara(std::size_t posicao, bool estender) {
  cursor_ = std::min(posicao, t_.size());
  if (!estender) ancora_ = cursor_;
}

void CampoTexto::esquerda(bool estender) {
  if (!estender && temSelecao()) return moverPara(selecaoIni(), false);
  moverPara(cursor_ > 0 ? cursor_ - 1 : 0, estender);
}

void CampoTexto::direita(bool estender) {
  if (!estender && temSelecao()) return moverPara(selecaoFim(), false);
  moverPara(cursor_ + 1, estender);
}

void CampoTexto::inicio(bool estender) { moverPara(0, estender); }
void CampoTexto::fim(bool estender) { moverPara(t_.size(), estender); }

void CampoTexto::selecionarTudo() {
  ancora_ = 0;
  cursor_ = t_.size();
}

void CampoTexto::limpar() {
  t_.clear();
  cursor_ = ancora_ = 0;
}

bool CampoTexto::emBranco() const {
  return std::all_of(t_.begin(), t_.end(), [](char32_t c) { return ehEspacoUnicode(c); });
}

std::string CampoTexto::trecho(std::size_t ini, std::size_t fim) const {
  std::string s;
  fim = std::min(fim, t_.size());
  for (std::size_t i = ini; i < fim; ++i) anexarUtf8(s, t_[i]);
  return s;
}

}  // namespace quorva
