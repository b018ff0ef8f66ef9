// The process log (agent.log, service.log): "YYYY/MM/DD HH:MM:SS v1 v2 ...\n".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/formato.h"

namespace quorva {

// Sends the process log to this file descriptor (standard error until set). The descriptor is owned
// by the log from then on.
void direcionarLog(int fd);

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
