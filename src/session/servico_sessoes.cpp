#include "session/servico_sessoes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "base/data_hora.h"
#include "base/formato.h"
#include "base/registro.h"
#include "base/valor_externo.h"
#include "files/recebidos.h"
#include "rtc/conexao_par.h"
#include "screen/controle_taxa.h"
#include "screen/entrada_mensagem.h"
#include "clipboard/acesso_area.h"
#include "clipboard/pedidos_area.h"
#include "files/pedidos_arquivos.h"
#include "session/bloqueio.h"
#include "session/controle.h"
#include "session/enlace_sessoes.h"
#include "session/envio.h"
#include "session/estatisticas.h"
#include "session/info.h"
#include "session/nome_so.h"
#include "session/pedidos_sessao.h"
#include "systools/pedidos_sistema.h"
#include "ui/pedidos_janelas.h"
#include "platform/descricao_so.h"
#include "session/qualidade.h"
#include "session/remontagem_ctl.h"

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

// The screen channel's upload route, served by the session's receiver of files.
class RotaRecebimento final : public RotaEnvioTela {
 public:
  explicit RotaRecebimento(RecebimentoTela& r) : r_(r) {}
  void inicio(const std::string& nome) override { r_.inicio(nome); }
  void dados(std::span<const std::uint8_t> bytes) override { r_.dados(bytes); }
  void fim() override { r_.fim(); }

 private:
  RecebimentoTela& r_;
};

void mensagemDeTela(FilaEntrada& fila, const std::weak_ptr<Session>& fraca, bool texto, std::string_view bytes) {
  const auto s = fraca.lock();
  if (!s) return;
  RotaRecebimento rota(*s->recebimento);
  onMessage(fila, texto, bytes, &rota);
}

}  // namespace

ServicoSessoes::ServicoSessoes(AmbienteSessoes ambiente, LimitesSessoes limites)
    : ambiente_(std::move(ambiente)),
      limites_(limites),
      nomeSistema_(osName(descricaoSO(ambiente_.plataforma.sistema))),
      cpu_(ambiente_.plataforma.carga),
      area_{ambiente_.valores.tarefaMesa,
            memoriaArea_,
            ambiente_.politica,
            ambiente_.plataforma.processos,
            ambiente_.plataforma.sistema.caminhoExecutavel(),
            limites_.area},
      ambienteCaptura_{ambiente_.plataforma.mesa, ambiente_.valores.tela,
                       [this](VarreduraAlvos& v) { varrerAlvos(v); }, logQLinha, avisoFalhaCapturaDoProcesso(),
                       ambiente_.video},
      chat_(ambiente_.plataforma.ui, [this](const std::string& texto) { enviarATodas(texto); },
            // The window's thread never waits for the clipboard.
            [this](std::string texto) {
              emTarefa([this, texto = std::move(texto)](std::stop_token) {
                [[maybe_unused]] const Erro e = definirTextoNaAreaDeTransferencia(area_, texto);
              });
            }),
      sobreposicao_(ambiente_.plataforma.ui, [&tela = ambiente_.valores.tela] { return tela.retanguloCapturado(); },
                    [this](Desenho::Relogio::time_point quando, std::function<void()> f) {
                      return temporizador_.agendar(quando, std::move(f));
                    }),
      prazo_(limites_.prazoConexao, [this](const std::shared_ptr<Session>& s) { vencerPrazo(s); }) {
  registrarPedidosArquivos(tabela_, ambiente_.politica);
  registrarPedidosArea(tabela_, area_);
  registrarPedidosSistema(tabela_, ambiente_.plataforma.ferramentas);
  registrarPedidosJanelas(tabela_, chat_.conversa(), sobreposicao_.desenho());
  registrarPedidosSessao(tabela_, *this);
  // Without the track there is no video to pace.
  if (ambiente_.video.trilha()) emTarefa([this](std::stop_token parar) { controlarTaxa(parar); });
}

void ServicoSessoes::controlarTaxa(std::stop_token parar) {
  const FontesControleTaxa fontes{
      [this] { return ambiente_.video.videoActive(algumaComTrilha(registro_)); },
      [this] { return congestaoDasSessoes(registro_, agoraMs()); },
      [this] { return piorRede(registro_); },
      logQLinha,
      cpu_,
      ambiente_.valores.fpsVideo,
  };
  controleTaxa(parar, fontes);
}

ServicoSessoes::~ServicoSessoes() { encerrar(); }

void ServicoSessoes::encerrar() {
  std::vector<std::shared_ptr<Session>> todas;
  {
    std::lock_guard lk(registro_.muSessoes);
    encerrando_ = true;
    todas.assign(registro_.sessoes.begin(), registro_.sessoes.end());
    todas.insert(todas.end(), emPreparo_.begin(), emPreparo_.end());
  }
  {
    // Side by side: each close may wait up to a second for its console to confirm.
    std::vector<std::jthread> fechamentos;
    fechamentos.reserve(todas.size());
    for (const auto& s : todas) fechamentos.emplace_back([this, s] { close(s, "agente encerrado"); });
  }
  prazo_.parar();
  tarefas_.pararTodas();
  ambiente_.plataforma.ui.fecharTodas();
}

void ServicoSessoes::enviarATodas(const std::string& texto) {
  std::vector<std::shared_ptr<CanalDados>> canais;
  {
    std::lock_guard lk(registro_.muSessoes);
    for (const auto& s : registro_.sessoes) {
      if (s->ctl) canais.push_back(s->ctl);
    }
  }
  for (const auto& c : canais) [[maybe_unused]] const Erro e = c->enviarTexto(texto);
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

bool ServicoSessoes::reservar(const std::shared_ptr<Session>& s) {
  {
    std::lock_guard lk(registro_.muSessoes);
    if (encerrando_) return false;
    if (registro_.sessoes.size() + emPreparo_.size() < limites_.maximoSessoes) {
      emPreparo_.insert(s);
      return true;
    }
  }
  logar(formatar("oferta descartada: limite de %d sessões atingido", limites_.maximoSessoes), valorExterno(s->sid));
  return false;
}

bool ServicoSessoes::adotar(Session& s, const std::shared_ptr<ConexaoPar>& pc) {
  {
    std::lock_guard lk(registro_.muSessoes);
    if (!s.fechada) {
      s.pc = pc;
      return true;
    }
  }
  pc->fechar();
  return false;
}

bool ServicoSessoes::registrar(const std::shared_ptr<Session>& s) {
  std::lock_guard lk(registro_.muSessoes);
  emPreparo_.erase(s);
  if (s->fechada) return false;
  registro_.sessoes.insert(s);
  return true;
}

void ServicoSessoes::sairDoPreparo(const std::shared_ptr<Session>& s) {
  std::lock_guard lk(registro_.muSessoes);
  emPreparo_.erase(s);
}

void ServicoSessoes::handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) {
  auto s = std::make_shared<Session>();
  s->registro = &registro_;
  s->tarefas = &tarefas_;
  s->filas = tabela_.criarFilas();
  s->definirEstados(tabela_.criarEstados());
  s->sid = oferta.sid;
  s->recebimento = std::make_unique<RecebimentoTela>(ambiente_.politica);
  if (!reservar(s)) return;
  // However set-up ends, the session leaves the set-up set when this returns.
  struct Preparo {
    ServicoSessoes& servico;
    const std::shared_ptr<Session>& s;
    ~Preparo() { servico.sairDoPreparo(s); }
  } preparo{*this, s};

  auto pc = ConexaoPar::criar(ConfigConexao{ambiente_.stun});
  if (!pc) {
    logar("pc:", pc.falha().texto);
    return;
  }
  if (!adotar(*s, *pc)) return;
  const std::weak_ptr<Session> fraca = s;

  s->pc->aoMudarEstado([this, fraca](EstadoConexao e) {
    logar("conexão:", nomeEstado(e));
    logQ("conexao: %s", nomeEstado(e));
    auto viva = fraca.lock();
    if (!viva) return;
    if (e == EstadoConexao::conectado) viva->conectou = true;
    if (e == EstadoConexao::falhou || e == EstadoConexao::fechado) close(viva, motivoDe(e));
  });
  s->pc->aoCanal([this, fraca](const std::shared_ptr<CanalDados>& canal) { ligarCanal(fraca, canal); });
  s->pc->aoRelatorio([fraca](const RelatorioRecepcao& r, std::chrono::system_clock::time_point chegada) {
    if (auto viva = fraca.lock()) notarRelatorio(*viva, r, chegada);
  });
  s->pc->aoPedidoQuadroChave([&video = ambiente_.video] { video.pedirQuadroChave(); });

  if (Erro e = s->pc->aplicarOferta(oferta.sdp)) {
    logar("remote:", e->texto);
    close(s, kPreparoFalhou);
    return;
  }
  Video& video = ambiente_.video;
  if (video.disponivel() && oferta.sdp.find("m=video") != std::string::npos) {
    if (Erro e = s->pc->adicionarTrilha(*video.trilha())) {
      logar("vídeo: AddTrack:", e->texto);
    } else {
      s->hasTrack = true;
    }
  }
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
  // A session closed meanwhile (a channel that opened and closed, the agent stopping) stays out.
  if (!registrar(s)) return;
  logar("resposta enviada ao visualizador", valorExterno(oferta.sid));
  prazo_.vigiar(s);
}

void ServicoSessoes::vencerPrazo(const std::shared_ptr<Session>& s) {
  {
    std::lock_guard lk(registro_.muSessoes);
    if (s->fechada) return;
  }
  close(s, "conexão não estabelecida a tempo");
  logar(formatar("sessão encerrada: conexão não estabelecida em %d ms", limites_.prazoConexao.count()),
        valorExterno(s->sid));
}

void ServicoSessoes::ligarCanal(const std::weak_ptr<Session>& fraca, const std::shared_ptr<CanalDados>& canal) {
  const auto sessao = fraca.lock();
  if (!sessao) return;
  const bool controle = canal->rotulo() == "c";
  // A second channel of a kind would start a second statistics task or replace a channel in use:
  // it is closed at once, without callbacks, so its closing does not end the session.
  if ((controle ? sessao->ctlAnunciado : sessao->dcAnunciado).exchange(true)) {
    logar(controle ? "canal de controle repetido fechado:" : "canal de tela repetido fechado:",
          valorExterno(canal->rotulo()));
    canal->fechar();
    return;
  }
  const std::weak_ptr<CanalDados> canalFraco = canal;
  if (controle) {
    canal->aoAbrir([this, fraca, canalFraco] {
      auto s = fraca.lock();
      auto c = canalFraco.lock();
      if (s && c) openCtl(s, c);
    });
    // Texts longer than a message arrive in pieces (session/remontagem_ctl.h).
    canal->aoTexto([this, fraca, remontagem = std::make_shared<RemontagemCtl>()](std::string_view pedaco) {
      remontagem->receber(pedaco, [&](std::string_view texto) {
        if (auto s = fraca.lock()) onCtlTexto(*this, s, texto);
      });
    });
    canal->aoBinario([this, fraca](std::span<const std::uint8_t> dados) {
      if (auto s = fraca.lock()) onCtlBinario(*this, s, dados);
    });
  } else {
    canal->aoAbrir([this, fraca, canalFraco] {
      logar("canal de tela aberto");
      logQ("canal de tela aberto");
      auto s = fraca.lock();
      auto c = canalFraco.lock();
      if (s && c) open(s, c);
    });
    FilaEntrada& fila = ambiente_.valores.filaEntrada;
    canal->aoTexto([&fila, fraca](std::string_view texto) { mensagemDeTela(fila, fraca, true, texto); });
    canal->aoBinario([&fila, fraca](std::span<const std::uint8_t> dados) {
      mensagemDeTela(fila, fraca, false, std::string_view(reinterpret_cast<const char*>(dados.data()), dados.size()));
    });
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
  // A session already closed would leave the capture running with no viewer.
  if (!s->fechada) iniciarCaptura();
}

void ServicoSessoes::iniciarCaptura() {
  if (registro_.cancelarCaptura) return;
  auto fonte = std::make_shared<std::stop_source>();
  registro_.cancelarCaptura = [fonte] { fonte->request_stop(); };
  emTarefa([this, fonte](std::stop_token servico) {
    std::stop_callback pararJunto(servico, [fonte] { fonte->request_stop(); });
    captureLoop(fonte->get_token(), ambienteCaptura_);
  });
}

void ServicoSessoes::varrerAlvos(VarreduraAlvos& v) {
  std::lock_guard lk(registro_.muSessoes);
  for (const auto& s : registro_.sessoes) {
    v.considerar(s->dc, s->vmode.load());
    v.notarTrilha(s->hasTrack);
  }
  v.definirForcar(std::exchange(registro_.forcarQuadro, false));
}

void ServicoSessoes::openCtl(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& ctl) {
  {
    std::lock_guard lk(registro_.muSessoes);
    s->ctl = ctl;
  }
  joined(*s);
  // An edited policy.json takes effect with the next connection.
  ambiente_.politica.recarregarPolitica();
  logar("canal de controle aberto");
  sendInfo(*s);
  emTarefa([this, s](std::stop_token) {
    statsLoop(*s, FontesEstatisticas{tela(), ambiente_.valores.fpsVideo, cpu_, ambiente_.plataforma.carga});
  });
}

void ServicoSessoes::joined(Session& s) {
  std::call_once(s.hOnce, [this] { historicoDepois("suporte conectou"); });
}

void ServicoSessoes::close(const std::shared_ptr<Session>& s, std::string_view motivo) {
  s->done.request_stop();
  bool registrada = false;
  bool ultima = false;
  for (const auto& fila : s->filas) fila->descartar();
  s->encerrarEstados();
  if (s->recebimento) s->recebimento->fechar();
  desbloquearAoFechar(ambiente_.valores.filaEntrada, *s);
  std::shared_ptr<ConexaoPar> pc;
  {
    std::lock_guard lk(registro_.muSessoes);
    s->fechada = true;
    pc = s->pc;
    auto it = registro_.sessoes.find(s);
    if (it != registro_.sessoes.end()) {
      if (s->dc || s->ctl) historicoDepois("suporte desconectou");
      registro_.sessoes.erase(it);
      registrada = true;
    }
    ultima = registro_.sessoes.empty();
    if (registro_.cancelarCaptura && semTelaAberta()) {
      registro_.cancelarCaptura();
      registro_.cancelarCaptura = nullptr;
    }
  }
  if (registrada) logar("suporte saiu:", motivo);
  for (const auto& aoFechar : tabela_.fechamentos()) {
    emTarefa([aoFechar, sessao = static_cast<const SessaoPedido*>(s.get()), ultima](std::stop_token) { aoFechar(sessao, ultima); });
  }
  if (pc) pc->fechar();
}

bool ServicoSessoes::semTelaAberta() const {
  if (!registro_.sessoes.empty()) return false;
  // A session still in set-up whose screen opened already started or shares the capture.
  return std::none_of(emPreparo_.begin(), emPreparo_.end(), [](const auto& p) { return p->dc && !p->fechada; });
}

void ServicoSessoes::sendInfo(Session& s) { send(s, mensagemInfo(*this, s)); }

std::unique_ptr<Sessoes> criarSessoes(AmbienteSessoes ambiente) {
  return std::make_unique<ServicoSessoes>(std::move(ambiente));
}

}  // namespace quorva
