// Running this executable again as root through pkexec.
#pragma once

#include "platform/elevacao.h"
#include "platform/processos.h"
#include "platform/sistema.h"

namespace quorva {

// pkexec asks through the session's polkit agent (or on the controlling terminal, never on standard
// input, which it leaves to the copy) and runs the copy as root; the call waits for that copy, without
// a time limit, since a person is answering. What the copy printed is passed on to our standard error. pkexec gives the copy a clean environment: boxes of
// the elevated copy reach the display only when the installed polkit action allows it.
class ElevacaoLinux final : public Elevacao {
 public:
  ElevacaoLinux(Sistema& sistema, Processos& processos) : sistema_(sistema), processos_(processos) {}
  // Fails when pkexec can't run, when authorization was refused or dismissed (status 126) and
  // when there is no authentication agent or the program could not be started (status 127).
  Erro relancarComoAdmin(const std::vector<std::string>& argumentos,
                         const std::optional<std::string>& entrada) override;

 private:
  Sistema& sistema_;
  Processos& processos_;
};

}  // namespace quorva
