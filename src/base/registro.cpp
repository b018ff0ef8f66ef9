/*
 * Formats log lines as prefix, local stamp, a space, the text and a line feed, and hands each
 * whole line to the current output in one call. The output sits in a swappable holder that starts
 * on standard error, and redirecting to null restores it.
 */
#include "base/registro.h"

#include <cstdio>

#include "base/data_hora.h"
#include "base/valor_trocavel.h"

namespace quorva {
namespace {

class ErroPadrao final : public SaidaLog {
 public:
  // Standard error is unbuffered: one fwrite is one write, which keeps concurrent lines whole.
  void escrever(std::string_view linha) const noexcept override {
    std::fwrite(linha.data(), 1, linha.size(), stderr);
  }
};

const std::shared_ptr<const SaidaLog>& erroPadrao() {
  static const std::shared_ptr<const SaidaLog> saida = std::make_shared<ErroPadrao>();
  return saida;
}

ValorTrocavel<SaidaLog>& saidaAtual() {
  static ValorTrocavel<SaidaLog> saida(erroPadrao());
  return saida;
}

}  // namespace

void direcionarLog(std::shared_ptr<const SaidaLog> saida) { saidaAtual().trocar(saida ? std::move(saida) : erroPadrao()); }

void logLinha(std::string_view texto) { logLinhaComPrefixo({}, texto); }

void logLinhaComPrefixo(std::string_view prefixo, std::string_view texto) {
  std::string linha(prefixo);
  linha += carimboLocal('/');
  linha += ' ';
  linha += texto;
  linha += '\n';
  // The writer holds its own snapshot of the output, so a concurrent redirect cannot release that
  // output mid-line.
  saidaAtual().ler()->escrever(linha);
}

std::string juntarValores(std::initializer_list<ValorFormato> valores) {
  std::string s;
  for (const auto& v : valores) {
    if (!s.empty()) s += ' ';
    s += formatar("%v", v);
  }
  return s;
}

}  // namespace quorva
