#include "session/pedidos_area.h"

#include <stop_token>

#include "clipboard/anuncio_area.h"
#include "clipboard/pedidos_clip.h"
#include "session/envio.h"
#include "session/servico_sessoes.h"

namespace quorva {
namespace {

// The session as the clipboard sync sees it; the task holding it keeps the session alive.
DestinoArea destinoDe(const std::shared_ptr<Session>& s) {
  return DestinoArea{s->pastas, s->areaPedida, [s](const nlohmann::json& v) { send(*s, v); }};
}

// Every clipboard request is the technician asking for the clipboard: from then on the session's
// watcher may announce.
template <nlohmann::json (*Servir)(AmbienteArea&, const DestinoArea&, const ctlMsg&)>
void pedido(ServicoSessoes& servico, const std::shared_ptr<Session>& s, const ctlMsg& m) {
  s->areaPedida = true;
  send(*s, Servir(servico.area(), destinoDe(s), m));
}

nlohmann::json servirClipt(AmbienteArea& a, const DestinoArea&, const ctlMsg& m) { return clipt(a, m.R, m.Text); }
nlohmann::json servirClipset(AmbienteArea& a, const DestinoArea&, const ctlMsg& m) { return clipset(a, m.R, m.Paths); }
nlohmann::json servirClipf(AmbienteArea& a, const DestinoArea& d, const ctlMsg& m) { return clipf(a, d, m.R); }
nlohmann::json servirCbget(AmbienteArea& a, const DestinoArea& d, const ctlMsg& m) { return cbget(a, d, m.R); }

}  // namespace

const std::map<std::string_view, PedidoSessao>& pedidosDaAreaTransf() {
  static const std::map<std::string_view, PedidoSessao> tabela{
      {"clipt", pedido<servirClipt>},
      {"clipset", pedido<servirClipset>},
      {"clipf", pedido<servirClipf>},
      {"cbget", pedido<servirCbget>},
  };
  return tabela;
}

void iniciarVigiaArea(ServicoSessoes& servico, const std::shared_ptr<Session>& s) {
  servico.emTarefa([&servico, s](std::stop_token servicoParou) {
    // Whichever comes first: the session's end or the service's.
    std::stop_source fim;
    const std::stop_callback porSessao(s->done.get_token(), [&fim] { fim.request_stop(); });
    const std::stop_callback porServico(servicoParou, [&fim] { fim.request_stop(); });
    vigiaAreaTransf(servico.area(), destinoDe(s), fim.get_token());
  });
}

}  // namespace quorva
