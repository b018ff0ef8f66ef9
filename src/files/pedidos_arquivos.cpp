#include "files/pedidos_arquivos.h"

#include <memory>
#include <stop_token>

#include "files/busca.h"
#include "files/contexto.h"
#include "files/download.h"
#include "files/navegacao.h"
#include "files/pacotes.h"
#include "files/transferencias.h"
#include "files/upload.h"
#include "pedidos/falha_respondida.h"

namespace quorva {
namespace {

// The session's transfers, downloads and uploads under their request numbers; closed with it.
struct EstadoArquivos final : EstadoSessao {
  Transferencias xf;
  // A download waiting for room sees its transfer cancelled and ends; an upload keeps what it wrote.
  void encerrar() override { xf.fecharTodas(); }
};

using Servir = void (*)(const ContextoArquivos& c, const ctlMsg& m);

}  // namespace

void registrarPedidosArquivos(TabelaPedidos& tabela, PoliticaCaminhos& politica) {
  const VagaEstado<EstadoArquivos> vaga = tabela.novoEstado<EstadoArquivos>([] { return std::make_unique<EstadoArquivos>(); });
  // Runs servir with the session's file context; nothing before its control channel opened.
  auto comContexto = [vaga, &politica](SessaoPedido& s, auto&& servir) {
    if (auto ctl = s.canalControle()) servir(ContextoArquivos{*ctl, s.estado(vaga).xf, politica, s.fim()});
  };

  const TabelaPedidos::Fila fila = tabela.novaFila(kTarefasArquivos, kArquivosEmEspera);
  const std::pair<const char*, Servir> emTarefa[] = {
      {"ls", [](const ContextoArquivos& c, const ctlMsg& m) { list(c, m.R, m.P); }},
      {"get", [](const ContextoArquivos& c, const ctlMsg& m) { get(c, m.R, m.P, m.Off, m.FC); }},
      {"find", [](const ContextoArquivos& c, const ctlMsg& m) { buscar(c, m.R, m.P, m.Q); }},
      {"pq", [](const ContextoArquivos& c, const ctlMsg& m) { pq(c, m.R, m.P); }},
      {"zipdir", [](const ContextoArquivos& c, const ctlMsg& m) { zipPasta(c, m.R, m.P); }},
      {"unzip", [](const ContextoArquivos& c, const ctlMsg& m) { unzipPasta(c, m.R, m.P, m.Dest); }},
  };
  for (const auto& [tipo, servir] : emTarefa) {
    tabela.emFila(tipo, fila, [comContexto, servir](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
      comContexto(*s, [&](const ContextoArquivos& c) { servir(c, m); });
    });
  }

  tabela.emOrdem("fc", [vaga](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) { fc(s->estado(vaga).xf, m.R, m.Off); });
  tabela.emOrdem("cancel", [vaga](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) { cancel(s->estado(vaga).xf, m.R); });
  tabela.emOrdem("put", [comContexto](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    comContexto(*s, [&](const ContextoArquivos& c) { putStart(c, m.R, m.P, m.Size, m.Off); });
  });
  tabela.emOrdem("pe", [comContexto](const std::shared_ptr<SessaoPedido>& s, const ctlMsg& m) {
    comContexto(*s, [&](const ContextoArquivos& c) {
      auto envio = putEnd(c, m.R);
      if (!envio) return;
      // The rest of pe reads a resumed upload's file back whole and moves the file into place: on a
      // task, so that the channel serves requests meanwhile. The upload keeps its place in the
      // table until it replies.
      s->emTarefa([comContexto, s, r = m.R, envio](std::stop_token) {
        comFalhaRespondida(*s, "pe", r, [&] {
          comContexto(*s, [&](const ContextoArquivos& c) { concluirEnvio(c, r, envio); });
        });
      });
    });
  });
  tabela.binario([comContexto](const std::shared_ptr<SessaoPedido>& s, std::span<const std::uint8_t> dados) {
    comContexto(*s, [&](const ContextoArquivos& c) { dadosEnvio(c, dados); });
  });
}

}  // namespace quorva
