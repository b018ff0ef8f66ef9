/*
 * Builds each log line whole (prefix, local stamp, text, newline) and sends it with one write to
 * the descriptor held in g_fdLog, which direcionarLog can swap while writers are running.
 */
#include "core/registro.h"

#include <unistd.h>

#include <atomic>

#include "core/data_hora.h"

namespace quorva {
namespace {

std::atomic<int> g_fdLog{STDERR_FILENO};

void escrever(std::string linha) {
  linha += '\n';
  // One write per line keeps lines of concurrent writers whole (the file is opened for appending).
  [[maybe_unused]] const auto n = ::write(g_fdLog.load(std::memory_order_acquire), linha.data(), linha.size());
}

}  // namespace

void direcionarLog(int fd) {
  const int antigo = g_fdLog.exchange(fd, std::memory_order_acq_rel);
  // Standard error is never closed, and setting the same descriptor again must not close the one
  // now in use.
  if (antigo != STDERR_FILENO && antigo != fd) ::close(antigo);
}

void logLinha(std::string_view texto) { logLinhaComPrefixo({}, texto); }

void logLinhaComPrefixo(std::string_view prefixo, std::string_view texto) {
  std::string linha(prefixo);
  linha += carimboLocal('/');
  linha += ' ';
  linha += texto;
  escrever(std::move(linha));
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
