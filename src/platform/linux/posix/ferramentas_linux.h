// The computer's management facilities on Linux: /proc, systemd and logind over D-Bus, udev, and
// terminals on the user's display. See each part's header for its rules.
#pragma once

#include "platform/ferramentas_sistema.h"
#include "platform/sistema.h"

namespace quorva {

class FerramentasLinux final : public FerramentasSistema {
 public:
  explicit FerramentasLinux(Sistema& sistema) : sistema_(sistema) {}
  Resultado<std::vector<LinhaTabela>> tabela(TabelaSistema t) override;
  RespostaAcao encerrarProcesso(std::int64_t pid) override;
  RespostaAcao acaoServico(const std::string& nome, AcaoServico acao) override;
  // A refusal is logged with logind's reason.
  bool desligar(Desligamento tipo, const std::string& comentario) override;
  Resultado<std::unique_ptr<FerramentaAberta>> abrirConsole(ConsoleAdmin console, const std::string& titulo) override;
  Resultado<std::unique_ptr<FerramentaAberta>> abrirFerramenta(FerramentaSistema ferramenta) override;

 private:
  Sistema& sistema_;
};

}  // namespace quorva
