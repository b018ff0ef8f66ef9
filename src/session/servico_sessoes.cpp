#include "session/servico_sessoes.h"

#include <chrono>

#include "base/registro.h"
#include "rtc/conexao_par.h"
#include "session/controle.h"
#include "session/envio.h"
#include "session/estatisticas.h"
#include "session/info.h"
#include "session/nome_so.h"
#include "platform/descricao_so.h"
#include "session/qualidade.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimiteCandidatos = 3s;

// Why a session ended, for the agent log.
constexpr std::string_view kCanalFechado = "canal fechado";
constexpr std::string_view kPreparoFalhou = "preparação da conexão falhou";

std::string_view motivoDe(EstadoConexao e) {
  return e == EstadoConexao::fechado ? "conexão encerrada pelo console" : "conexão falhou";
}

}  // namespace

ServicoSessoes::ServicoSessoes(AmbienteSessoes ambiente)
    : ambiente_(std::move(ambiente)),
      nomeSistema_(osName(descricaoSO(ambiente_.plataforma.sistema))),
      cpu_(ambiente_.plataforma.carga) {}

ServicoSessoes::~ServicoSessoes() {
  std::set<std::shared_ptr<Session>> vivas;
  {
    std::lock_guard lk(registro_.muSessoes);
    vivas = registro_.sessoes;
  }
  for (const auto& s : vivas) close(s, "agente encerrado");
  tarefas_.pararTodas();
}

void ServicoSessoes::historicoDepois(std::string evento) {
  emTarefa([this, evento = std::move(evento)](std::stop_token) { ambiente_.addHistory(evento); });
}

int ServicoSessoes::contarAbertas() {
  std::lock_guard lk(registro_.muSessoes);
  int n = 0;
  for (const auto& s : registro_.sessoes) {
    if ((s->dc && s->dc->estaAberto()) || (s->ctl && s->ctl->estaAberto())) ++n;
  }
  return n;
}

void ServicoSessoes::handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) {
  auto pc = ConexaoPar::criar(ConfigConexao{ambiente_.stun});
  if (!pc) {
    logar("pc:", pc.falha().texto);
    return;
  }
  auto s = std::make_shared<Session>();
  s->registro = &registro_;
  s->pc = *pc;
  const std::weak_ptr<Session> fraca = s;

  s->pc->aoMudarEstado([this, fraca](EstadoConexao e) {
    logar("conexão:", nomeEstado(e));
    logQ("conexao: %s", nomeEstado(e));
    if (e == EstadoConexao::falhou || e == EstadoConexao::fechado) {
      if (auto viva = fraca.lock()) close(viva, motivoDe(e));
    }
  });
  s->pc->aoCanal([this, fraca](const std::shared_ptr<CanalDados>& canal) { ligarCanal(fraca, canal); });
  s->pc->aoRelatorio([fraca](const RelatorioRecepcao& r, std::chrono::system_clock::time_point chegada) {
    if (auto viva = fraca.lock()) notarRelatorio(*viva, r, chegada);
  });

  if (Erro e = s->pc->aplicarOferta(oferta.sdp)) {
    logar("remote:", e->texto);
    close(s, kPreparoFalhou);
    return;
  }
  // The shared video track joins here once the encoder exists; until then answers carry no video.
  if (s->pc->criarResposta()) {
    close(s, kPreparoFalhou);
    return;
  }
  s->pc->aguardarCandidatos(kLimiteCandidatos);
  auto sdp = s->pc->descricaoLocal();
  if (!sdp) {
    close(s, kPreparoFalhou);
    return;
  }
  if (Erro e = responder(*sdp)) {
    logar("publicar resposta:", e->texto);
    close(s, kPreparoFalhou);
    return;
  }
  {
    std::lock_guard lk(registro_.muSessoes);
    registro_.sessoes.insert(s);
  }
  logar("resposta enviada ao visualizador", oferta.sid);
}

void ServicoSessoes::ligarCanal(const std::weak_ptr<Session>& fraca, const std::shared_ptr<CanalDados>& canal) {
  const std::weak_ptr<CanalDados> canalFraco = canal;
  if (canal->rotulo() == "c") {
    canal->aoAbrir([this, fraca, canalFraco] {
      auto s = fraca.lock();
      auto c = canalFraco.lock();
      if (s && c) openCtl(s, c);
    });
    canal->aoTexto([this, fraca](std::string_view texto) {
      if (auto s = fraca.lock()) onCtlTexto(*this, s, texto);
    });
    // Binary messages carry upload data, taken once uploads exist; until then they are dropped.
  } else {
    canal->aoAbrir([this, fraca, canalFraco] {
      logar("canal de tela aberto");
      logQ("canal de tela aberto");
      auto s = fraca.lock();
      auto c = canalFraco.lock();
      if (s && c) open(s, c);
    });
    // Input events of the screen channel are served once input injection exists; until then they
    // are read and left unanswered, as the panel expects of events.
  }
  canal->aoFechar([this, fraca] {
    if (auto s = fraca.lock()) close(s, kCanalFechado);
  });
}

void ServicoSessoes::open(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& dc) {
  std::lock_guard lk(registro_.muSessoes);
  s->dc = dc;
  joined(*s);
  registro_.forcarQuadro = true;
}

void ServicoSessoes::openCtl(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& ctl) {
  {
    std::lock_guard lk(registro_.muSessoes);
    s->ctl = ctl;
  }
  joined(*s);
  logar("canal de controle aberto");
  sendInfo(*s);
  emTarefa([this, s](std::stop_token) {
    statsLoop(*s, FontesEstatisticas{tela_, ambiente_.valores.fpsVideo, cpu_, ambiente_.plataforma.carga});
  });
}

void ServicoSessoes::joined(Session& s) {
  std::call_once(s.hOnce, [this] { historicoDepois("suporte conectou"); });
}

void ServicoSessoes::close(const std::shared_ptr<Session>& s, std::string_view motivo) {
  s->done.request_stop();
  bool registrada = false;
  {
    std::lock_guard lk(registro_.muSessoes);
    auto it = registro_.sessoes.find(s);
    if (it != registro_.sessoes.end()) {
      if (s->dc || s->ctl) historicoDepois("suporte desconectou");
      registro_.sessoes.erase(it);
      registrada = true;
    }
  }
  if (registrada) logar("suporte saiu:", motivo);
  s->pc->fechar();
}

void ServicoSessoes::sendInfo(Session& s) { send(s, mensagemInfo(*this, s)); }

std::unique_ptr<Sessoes> criarSessoes(AmbienteSessoes ambiente) {
  return std::make_unique<ServicoSessoes>(std::move(ambiente));
}

}  // namespace quorva
