/*
 * Relaunches this executable through pkexec with the given arguments and standard input. pkexec's
 * exit statuses 126 and 127 become failures; any other outcome passes the copy's output to
 * standard error.
 */
#include "platform/linux/posix/elevacao_linux.h"

#include "platform/linux/posix/ambiente_filho.h"
#include "platform/linux/posix/erro_padrao.h"
#include "platform/linux/posix/saida_ferramenta.h"

namespace quorva {

Erro ElevacaoLinux::relancarComoAdmin(const std::vector<std::string>& argumentos,
                                      const std::optional<std::string>& entrada) {
  const auto exe = sistema_.caminhoExecutavel();
  // Without the executable's path there is nothing for pkexec to run.
  if (exe.empty()) return falhou("não consegui descobrir o caminho deste programa");
  PedidoProcesso pedido;
  pedido.argv = {"pkexec", exe.string()};
  pedido.argv.insert(pedido.argv.end(), argumentos.begin(), argumentos.end());
  pedido.entrada = entrada;
  // pkexec keeps these for the copy when the polkit action allows a display.
  pedido.ambiente = repassarDoAmbiente(sistema_, {"DISPLAY", "XAUTHORITY"});
  auto r = processos_.executar(pedido);
  if (!r) return falhou("pkexec não está disponível (" + r.falha().texto + ")");
  if (r->codigo == 126) return falhou(comSaidaDaFerramenta("autorização negada ou cancelada no pkexec", r->saida));
  if (r->codigo == 127) {
    return falhou(comSaidaDaFerramenta(
        "pkexec não encontrou um agente de autenticação ou não conseguiu iniciar o programa", r->saida));
  }
  // Every other status, including a nonzero one from the copy, counts as success here.
  escreverErroPadrao(r->saida);
  return {};
}

}  // namespace quorva
