/*
 * Registers the system-tool handlers on the request table, all on one queue of kTarefasSistema
 * tasks. It also gives each session an EstadoSistema whose encerrar closes what that session
 * opened. The handlers only build the reply through the respostas functions and send it.
 */
#include "systools/pedidos_sistema.h"

#include <memory>

#include "systools/ferramentas_abertas.h"
#include "systools/respostas.h"
#include "systools/tabelas.h"

namespace quorva {
namespace {

struct EstadoSistema final : EstadoSessao {
  // The consoles and tools the session opened (run requests): nothing it opened with the agent's
  // rights stays on the user's desktop after it.
  FerramentasAbertas abertas;
  void encerrar() override { abertas.fechar(); }
};

}  // namespace

void registrarPedidosSistema(TabelaPedidos& tabela, FerramentasSistema& f) {
  // The slot lets the run handler reach its own session's FerramentasAbertas through
  // s->estado(vaga).
  const VagaEstado<EstadoSistema> vaga = tabela.novoEstado<EstadoSistema>([] { return std::make_unique<EstadoSistema>(); });
  const TabelaPedidos::Fila fila = tabela.novaFila(kTarefasSistema);
  for (const char* tipo : {"ps", "svc", "dev"}) {
    tabela.emFila(tipo, fila, [&f](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
      // Dereferencing the optional holds because this handler is registered only for ps, svc and
      // dev, the three types tabelaDoPedido maps.
      s->enviar(responderTabela(f, *tabelaDoPedido(m.T), m.T, m.R));
    });
  }
  tabela.emFila("kill", fila, [&f](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    s->enviar(responderKill(f, m.R, m.PID));
  });
  tabela.emFila("svcact", fila, [&f](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    if (auto resposta = responderSvcact(f, m.R, m.N, m.A)) s->enviar(*resposta);
  });
  tabela.emFila("power", fila, [&f](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    s->enviar(responderPower(f, m.R, m.A));
  });
  tabela.emFila("run", fila, [&f, vaga](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    s->enviar(responderRun(f, m.R, m.A, s->estado(vaga).abertas));
  });
}

}  // namespace quorva
