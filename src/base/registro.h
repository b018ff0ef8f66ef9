// The process log (agent.log, service.log): "YYYY/MM/DD HH:MM:SS v1 v2 ...\n".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/formato.h"

namespace quorva {

// Where the log's lines go. escrever gets one whole line, line feed included, and may be called from
// any number of threads at once; each line must reach the output whole.
class SaidaLog {
 public:
  virtual ~SaidaLog() = default;
  virtual void escrever(std::string_view linha) const noexcept = 0;
};

// Sends the process log to saida; null sends it back to standard error. A writer that already took
// the previous output finishes its line there, and that output is released only after it.
void direcionarLog(std::shared_ptr<const SaidaLog> saida);

// One line: the stamp, then the values separated by single spaces.
void logLinha(std::string_view texto);

// One line with a prefix before the stamp ("mqtt 2026/12/16 10:00:00 ...").
void logLinhaComPrefixo(std::string_view prefixo, std::string_view texto);

// Joins values the way log lines show them: plain forms separated by single spaces.
std::string juntarValores(std::initializer_list<ValorFormato> valores);

// logar("agente iniciado:", nome, id) writes "... agente iniciado: PC1 0123456789abcdef".
template <class... A>
void logar(const A&... valores) {
  logLinha(juntarValores({ValorFormato(valores)...}));
}

}  // namespace quorva
