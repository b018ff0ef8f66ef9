// The agent's systemd unit, driven through systemctl.
#pragma once

#include <chrono>

#include "platform/processos.h"
#include "platform/servico.h"

namespace quorva {

inline constexpr std::string_view kUnidadeServico = "radiruzizoaccess.service";

class ServicoLinux final : public ControleServico {
 public:
  explicit ServicoLinux(Processos& processos) : processos_(processos) {}
  // "systemctl stop radiruzizoaccess.service"; a non-zero status or more than a minute is an error
  // that carries the tool's output.
  Erro parar() override;
  // "systemctl start radiruzizoaccess.service", judged the same way.
  Erro iniciar() override;

 private:
  Erro systemctl(const char* verbo);
  Processos& processos_;
};

}  // namespace quorva
