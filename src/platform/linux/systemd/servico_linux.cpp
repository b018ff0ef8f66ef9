#include "platform/linux/systemd/servico_linux.h"

#include "platform/linux/posix/saida_ferramenta.h"

namespace quorva {
namespace {

constexpr std::chrono::seconds kLimiteSystemctl{60};

}  // namespace

Erro ServicoLinux::parar() { return systemctl("stop"); }
Erro ServicoLinux::iniciar() { return systemctl("start"); }

Erro ServicoLinux::systemctl(const char* verbo) {
  PedidoProcesso pedido;
  pedido.argv = {"systemctl", verbo, std::string(kUnidadeServico)};
  pedido.limite = kLimiteSystemctl;
  const std::string comando = "systemctl " + std::string(verbo) + " " + std::string(kUnidadeServico);
  auto r = processos_.executar(pedido);
  if (!r) return r.erro();
  if (r->tempoEsgotado) return falhou(comSaidaDaFerramenta(comando + " não terminou em " + std::to_string(kLimiteSystemctl.count()) + " s", r->saida));
  if (r->codigo != 0) {
    return falhou(comSaidaDaFerramenta(comando + " terminou com código " + std::to_string(r->codigo), r->saida));
  }
  return {};
}

}  // namespace quorva
