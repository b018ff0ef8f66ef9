#include "rtc/conexao_par.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <vector>

#include "base/executor_serial.h"
#include "base/registro.h"
#include "rtc/canal_gst.h"
#include "rtc/constantes_rtc.h"
#include "rtc/desmontagem.h"
#include "rtc/escoamento_saida.h"
#include "rtc/espera_promessa.h"
#include "rtc/gst_inicio.h"
#include "rtc/leitura_rtcp.h"
#include "rtc/saida_video.h"
#include "rtc/sdp_oferta.h"
#include "rtc/sdp_resposta.h"
#include "rtc/silencio_par.h"
#include "rtc/sonda_pad.h"

namespace quorva {

// What GStreamer's handlers reach (by weak_ptr): nothing here stops a pipeline when destroyed, so
// it may safely be released on any thread.
struct ConexaoPar::Nucleo : std::enable_shared_from_this<Nucleo> {
  std::shared_ptr<Sincronia> sinc = std::make_shared<Sincronia>();
  // What the peer sends waits here for the callbacks; a peer that outruns them past the limit has
  // its connection failed (transbordou) rather than grow this queue without end.
  std::shared_ptr<ExecutorSerial> fila = std::make_shared<ExecutorSerial>("rtc", kFilaEntradaConexao, ExecutorSerial::AoEncher::recusarDaiEmDiante);
  std::atomic<EstadoConexao> estado{EstadoConexao::novo};
  bool coletaCompleta = false;  // guarded by sinc->mu
  // The peer is gone (it closed the connection, or stopped answering): set once, under mu.
  std::atomic<bool> parSaiu{false};

  std::mutex mu;  // guards what follows, and orders the reports of states
  bool fechado = false;
  std::shared_ptr<const AoEstado> aoEstado;
  std::shared_ptr<const AoCanal> aoCanal;
  std::shared_ptr<const AoRelatorio> aoRelatorio;
  std::shared_ptr<const AoPedidoQuadroChave> aoPedidoQuadroChave;
  std::vector<std::shared_ptr<CanalGst>> canais;

  std::atomic<bool> transbordo{false};

  // The peer sent more than the callbacks could take: the connection is reported failed, once, so
  // that its owner ends it; what still arrives meanwhile is dropped.
  void transbordou() {
    if (transbordo.exchange(true)) return;
    logar("rtc: fila de entrada da conexão cheia (" + std::to_string(kFilaEntradaConexao) +
          " eventos); a conexão é encerrada");
    parEncerrou(EstadoConexao::falhou);
  }

  // A state of webrtcbin, reported unless the peer's end was reported first or fechar() came.
  void mudouEstado(EstadoConexao e) {
    std::lock_guard l(mu);
    if (fechado || parSaiu) return;
    estado.store(e);
    postarEstado(e);
  }

  // The end of the peer, which webrtcbin 1.22 does not turn into a state: fechado when it closed the
  // connection, falhou when it stopped answering. Reported once, and not after fechar(); webrtcbin's
  // later states are dropped. Any thread.
  void parEncerrou(EstadoConexao e) {
    std::lock_guard l(mu);
    if (fechado || parSaiu) return;
    parSaiu = true;
    estado.store(e);
    postarEstado(e);
  }

  void postarEstado(EstadoConexao e) {
    // States get in whatever the queue's limit: they must never be lost.
    fila->postarSempre([alvo = weak_from_this(), e] {
      if (const auto n = alvo.lock()) n->chamar(&Nucleo::aoEstado, e);
    });
  }

  // Runs one user callback unless the connection was closed meanwhile.
  template <class F, class... A>
  void chamar(std::shared_ptr<const F> Nucleo::*membro, A&&... args) {
    std::shared_ptr<const F> f;
    {
      std::lock_guard l(mu);
      if (fechado) return;
      f = this->*membro;
    }
    if (!f || !*f) return;
    try {
      (*f)(std::forward<A>(args)...);
    } catch (const std::exception& e) {
      logar("rtc: callback da conexão falhou:", e.what());
    } catch (...) {
      logar("rtc: callback da conexão falhou");
    }
  }
};

struct ConexaoPar::Recursos {
  PipelineG pipeline;
  ObjetoGst<GstElement> webrtc;
  std::vector<gulong> sinaisWebrtc;
  std::vector<std::pair<ObjetoG<GObject>, gulong>> sessoesRtp;
  // The data transport's DTLS and SCTP transports, watched for the peer's goodbye.
  std::vector<std::pair<ObjetoG<GObject>, gulong>> sinaisTransporte;
  std::unique_ptr<SilencioPar> silencio;
  std::shared_ptr<SaidaVideo> video;
  std::optional<VideoOferta> videoOferta;
  bool ofertaAplicada = false;
  bool respostaCriada = false;
};

namespace {

using Nucleo = ConexaoPar::Nucleo;
using Recursos = ConexaoPar::Recursos;

EstadoConexao estadoDe(GstWebRTCPeerConnectionState e) {
  switch (e) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return EstadoConexao::novo;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return EstadoConexao::conectando;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return EstadoConexao::conectado;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return EstadoConexao::desconectado;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return EstadoConexao::falhou;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return EstadoConexao::fechado;
  }
  return EstadoConexao::falhou;
}

// webrtcbin's handlers. They run on GStreamer's threads: they read what they need, queue the
// work for the connection's queue and return. on-data-channel comes with webrtcbin's lock held,
// so nothing there may read a webrtcbin property.
struct Sinais {
  using Alvo = std::weak_ptr<Nucleo>;

  static void aoEstado(GstElement* webrtc, GParamSpec*, gpointer dados) {
    try {
      const auto n = static_cast<Alvo*>(dados)->lock();
      if (!n) return;
      // webrtcbin notifies this property with its lock released.
      GstWebRTCPeerConnectionState bruto = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
      g_object_get(webrtc, "connection-state", &bruto, nullptr);
      n->mudouEstado(estadoDe(bruto));
    } catch (const std::exception& x) {
      logar("rtc: mudança de estado perdida:", x.what());
    }
  }

  static void parEncerrou(const Alvo& alvo, EstadoConexao e) noexcept {
    try {
      if (const auto n = alvo.lock()) n->parEncerrou(e);
    } catch (const std::exception& x) {
      logar("rtc: fim do par perdido:", x.what());
    }
  }

  // A browser's close() sends DTLS close_notify, which closes the DTLS transport; a graceful SCTP
  // shutdown closes the SCTP transport. webrtcbin keeps the connection "connected" after either.
  static void aoEstadoDtls(GObject* transporte, GParamSpec*, gpointer dados) {
    GstWebRTCDTLSTransportState e = GST_WEBRTC_DTLS_TRANSPORT_STATE_NEW;
    g_object_get(transporte, "state", &e, nullptr);
    if (e == GST_WEBRTC_DTLS_TRANSPORT_STATE_CLOSED) parEncerrou(*static_cast<Alvo*>(dados), EstadoConexao::fechado);
  }

  static void aoEstadoSctp(GObject* transporte, GParamSpec*, gpointer dados) {
    GstWebRTCSCTPTransportState e = GST_WEBRTC_SCTP_TRANSPORT_STATE_NEW;
    g_object_get(transporte, "state", &e, nullptr);
    if (e == GST_WEBRTC_SCTP_TRANSPORT_STATE_CLOSED) parEncerrou(*static_cast<Alvo*>(dados), EstadoConexao::fechado);
  }

  static void aoColeta(GstElement* webrtc, GParamSpec*, gpointer dados) {
    try {
      const auto n = static_cast<Alvo*>(dados)->lock();
      if (!n) return;
      GstWebRTCICEGatheringState e = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
      g_object_get(webrtc, "ice-gathering-state", &e, nullptr);
      {
        std::lock_guard l(n->sinc->mu);
        n->coletaCompleta = e == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE;
      }
      n->sinc->cv.notify_all();
    } catch (const std::exception& x) {
      logar("rtc: estado da coleta perdido:", x.what());
    }
  }

  static void aoCanal(GstElement*, GstWebRTCDataChannel* bruto, gpointer dados) {
    try {
      const Alvo& alvo = *static_cast<Alvo*>(dados);
      const auto n = alvo.lock();
      if (!n) return;
      // webrtcbin announces a remote channel when it has become open.
      auto canal = CanalGst::ligar(bruto, n->fila);
      {
        std::lock_guard l(n->mu);
        if (!n->fechado) {
          std::erase_if(n->canais, [](const std::shared_ptr<CanalGst>& c) { return c->desligado(); });
          n->canais.push_back(canal);
        }
      }
      if (!n->fila->postar([alvo, canal] {
            if (const auto n = alvo.lock()) n->chamar(&Nucleo::aoCanal, std::shared_ptr<CanalDados>(canal));
          })) {
        canal->desligar();
        return;
      }
      canal->postarAbertura();
    } catch (const std::exception& x) {
      logar("rtc: canal perdido:", x.what());
    }
  }

  static void aoRtcp(GObject*, GstBuffer* pacote, gpointer dados) {
    try {
      const Alvo& alvo = *static_cast<Alvo*>(dados);
      const auto n = alvo.lock();
      if (!n) return;
      const auto chegada = std::chrono::system_clock::now();
      GstMapInfo mapa = GST_MAP_INFO_INIT;
      if (gst_buffer_map(pacote, &mapa, GST_MAP_READ) == FALSE) return;
      LeituraRtcp leitura = lerRtcp(std::span<const std::uint8_t>(mapa.data, mapa.size));
      gst_buffer_unmap(pacote, &mapa);
      if (leitura.relatorios.empty() && leitura.pedidosQuadroChave == 0) return;
      n->fila->postar([alvo, leitura = std::move(leitura), chegada] {
        const auto n = alvo.lock();
        if (!n) return;
        for (const auto& r : leitura.relatorios) n->chamar(&Nucleo::aoRelatorio, r, chegada);
        for (int i = 0; i < leitura.pedidosQuadroChave; ++i) n->chamar(&Nucleo::aoPedidoQuadroChave);
      });
    } catch (const std::exception& x) {
      logar("rtc: RTCP perdido:", x.what());
    }
  }

  // The SCTP elements report the end of the data association as an error: a peer's SCTP ABORT (what
  // a browser's close() sends) puts the association into its error state, and sending on it then
  // fails. That is the peer leaving, not a fault of the pipeline.
  static bool daAssociacao(GstMessage* m) {
    GstObject* origem = GST_MESSAGE_SRC(m);
    if (origem == nullptr || !GST_IS_ELEMENT(origem)) return false;
    return daFabrica(GST_ELEMENT(origem), "sctpenc") || daFabrica(GST_ELEMENT(origem), "sctpdec");
  }

  static GstBusSyncReply aoBarramento(GstBus*, GstMessage* m, gpointer dados) {
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR && daAssociacao(m)) {
      parEncerrou(*static_cast<Alvo*>(dados), EstadoConexao::fechado);
    } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
      GError* bruto = nullptr;
      gchar* detalheBruto = nullptr;
      gst_message_parse_error(m, &bruto, &detalheBruto);
      const ErroG erro(bruto);
      const TextoG detalhe(detalheBruto);
      try {
        // The generic message says little ("Could not write to resource."); the detail says what
        // happened. Its first line is only the source position and the element's path.
        std::string motivo = detalhe ? detalhe.get() : "";
        motivo.erase(0, motivo.rfind('\n') + 1);
        logar("rtc: erro no pipeline:", GST_OBJECT_NAME(GST_MESSAGE_SRC(m)), erro ? erro->message : "",
              motivo.empty() ? std::string() : "(" + motivo + ")");
      } catch (...) {
        // Logging only.
      }
    }
    // Nobody reads this bus: without dropping, messages would pile up for the pipeline's life.
    // A handler that drops a message owns it.
    gst_message_unref(m);
    return GST_BUS_DROP;
  }
};

void desligarSinais(std::vector<std::pair<ObjetoG<GObject>, gulong>>& sinais) {
  for (const auto& [objeto, id] : sinais) g_signal_handler_disconnect(objeto.get(), id);
  sinais.clear();
}

// Releases a connection's GStreamer side. Never runs on the connection's queue or on a GStreamer
// thread.
void desmontar(const Nucleo& n, Recursos& r, const std::vector<std::shared_ptr<CanalGst>>& canais) {
  n.fila->encerrar();
  r.silencio.reset();
  desligarSinais(r.sinaisTransporte);
  // A peer that already left confirms nothing: closing does not wait for it.
  const bool esperarPar = !canais.empty() && !n.parSaiu.load();
  std::optional<EscoamentoSaida> escoamento;
  if (r.webrtc && esperarPar) escoamento.emplace(r.webrtc.get());
  // Stopping the pipeline says nothing to the peer, which would only notice when ICE gives up.
  // Closing the channels first tells it at once.
  for (const auto& c : canais) c->fechar();
  if (esperarPar) {
    const auto limite = std::chrono::steady_clock::now() + kLimiteFechamentoCanais;
    for (const auto& c : canais) {
      if (!c->desligado()) c->aguardarFechamento(limite);
    }
  }
  if (escoamento) escoamento->aguardarSilencio(kSilencioSaida, std::chrono::steady_clock::now() + kLimiteEscoamento);
  for (const auto& c : canais) c->desligar();
  if (r.video) r.video->desligar();
  desligarSinais(r.sessoesRtp);
  if (r.webrtc) {
    for (const gulong id : r.sinaisWebrtc) g_signal_handler_disconnect(r.webrtc.get(), id);
  }
  r.sinaisWebrtc.clear();
  r.webrtc.reset();
  r.pipeline.reset();
}

// Settings of webrtcbin's libnice agent, which webrtcbin does not expose itself:
// * libnice's default keepalives get no reply, so a peer that vanishes without a goodbye (a closed
//   laptop, a dropped network) would leave the connection "connected" for ever. Keepalives that
//   need a reply let the ICE transport fail, and webrtcbin then reports the state "failed".
// * UPnP would ask the customer's router to open ports for every connection (and runs a thread of
//   its own); STUN and host candidates are what the agent uses.
void ajustarIce(GstElement* webrtc) {
  GstWebRTCICE* bruto = nullptr;
  g_object_get(webrtc, "ice-agent", &bruto, nullptr);
  const ObjetoGst<GstWebRTCICE> ice(bruto);
  if (!ice || g_object_class_find_property(G_OBJECT_GET_CLASS(ice.get()), "agent") == nullptr) return;
  GObject* brutoAgente = nullptr;
  g_object_get(ice.get(), "agent", &brutoAgente, nullptr);
  const ObjetoG<GObject> agente(brutoAgente);
  if (!agente) return;
  GObjectClass* classe = G_OBJECT_GET_CLASS(agente.get());
  if (g_object_class_find_property(classe, "keepalive-conncheck") != nullptr) {
    g_object_set(agente.get(), "keepalive-conncheck", TRUE, nullptr);
  }
  if (g_object_class_find_property(classe, "upnp") != nullptr) g_object_set(agente.get(), "upnp", FALSE, nullptr);
}

// Watches the data transport for the peer's end: its goodbye (DTLS close_notify, SCTP shutdown; an
// SCTP abort comes through the bus) and its silence. Its transports exist once both descriptions
// are set.
void vigiarFim(Recursos& r, const std::shared_ptr<Nucleo>& n) {
  const std::weak_ptr<Nucleo> alvo = n;
  GstWebRTCSCTPTransport* brutoSctp = nullptr;
  g_object_get(r.webrtc.get(), "sctp-transport", &brutoSctp, nullptr);
  ObjetoG<GObject> sctp(G_OBJECT(brutoSctp));
  if (sctp) {
    GstWebRTCDTLSTransport* brutoDtls = nullptr;
    g_object_get(sctp.get(), "transport", &brutoDtls, nullptr);
    ObjetoG<GObject> dtls(G_OBJECT(brutoDtls));
    if (dtls) {
      const gulong id = conectarSinal(dtls.get(), "notify::state", G_CALLBACK(Sinais::aoEstadoDtls), alvo);
      r.sinaisTransporte.emplace_back(std::move(dtls), id);
    }
    const gulong id = conectarSinal(sctp.get(), "notify::state", G_CALLBACK(Sinais::aoEstadoSctp), alvo);
    r.sinaisTransporte.emplace_back(std::move(sctp), id);
  }
  r.silencio = std::make_unique<SilencioPar>(r.webrtc.get(),
                                             [alvo] { Sinais::parEncerrou(alvo, EstadoConexao::falhou); });
}

}  // namespace

Resultado<std::shared_ptr<ConexaoPar>> ConexaoPar::criar(const ConfigConexao& config) {
  if (auto e = iniciarGst()) return *e;
  std::string stun;
  if (!config.stun.empty()) {
    auto url = urlStunGst(config.stun.front());
    if (!url) return url.falha();
    stun = *url;
  }

  // Both parts exist before the connection does (fechar() relies on them), and the resources are
  // owned by the connection from the start: any failure below is undone by fechar().
  auto nucleo = std::make_shared<Nucleo>();
  nucleo->fila->aoTransbordar([alvo = std::weak_ptr<Nucleo>(nucleo)] {
    if (const auto n = alvo.lock()) n->transbordou();
  });
  auto recursos = std::make_unique<Recursos>();
  std::shared_ptr<ConexaoPar> pc(new ConexaoPar());
  pc->n_ = std::move(nucleo);
  pc->r_ = std::move(recursos);
  Recursos& r = *pc->r_;

  GstElement* pipeline = gst_pipeline_new(nullptr);
  if (pipeline == nullptr) return Falha{"não foi possível criar o pipeline"};
  r.pipeline.reset(GST_ELEMENT(gst_object_ref_sink(pipeline)));
  r.webrtc = criarElemento("webrtcbin");
  if (!r.webrtc) return Falha{"webrtcbin indisponível"};
  gst_util_set_object_arg(G_OBJECT(r.webrtc.get()), "bundle-policy", "max-bundle");
  if (!stun.empty()) g_object_set(r.webrtc.get(), "stun-server", stun.c_str(), nullptr);
  if (gst_bin_add(GST_BIN(r.pipeline.get()), r.webrtc.get()) == FALSE) return Falha{"não foi possível montar o pipeline"};
  ajustarIce(r.webrtc.get());

  const std::weak_ptr<Nucleo> alvo = pc->n_;
  r.sinaisWebrtc = {
      conectarSinal(r.webrtc.get(), "notify::connection-state", G_CALLBACK(Sinais::aoEstado), alvo),
      conectarSinal(r.webrtc.get(), "notify::ice-gathering-state", G_CALLBACK(Sinais::aoColeta), alvo),
      conectarSinal(r.webrtc.get(), "on-data-channel", G_CALLBACK(Sinais::aoCanal), alvo),
  };
  {
    const ObjetoGst<GstBus> barramento(gst_pipeline_get_bus(GST_PIPELINE(r.pipeline.get())));
    gst_bus_set_sync_handler(barramento.get(), Sinais::aoBarramento, new Sinais::Alvo(alvo),
                             [](gpointer p) { delete static_cast<Sinais::Alvo*>(p); });
  }
  if (gst_element_set_state(r.pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return Falha{"o pipeline não entrou em execução"};
  }
  return pc;
}

ConexaoPar::~ConexaoPar() { fechar(); }

void ConexaoPar::aoMudarEstado(AoEstado f) {
  std::lock_guard l(n_->mu);
  if (!n_->fechado) n_->aoEstado = std::make_shared<const AoEstado>(std::move(f));
}

void ConexaoPar::aoCanal(AoCanal f) {
  std::lock_guard l(n_->mu);
  if (!n_->fechado) n_->aoCanal = std::make_shared<const AoCanal>(std::move(f));
}

void ConexaoPar::aoRelatorio(AoRelatorio f) {
  std::lock_guard l(n_->mu);
  if (!n_->fechado) n_->aoRelatorio = std::make_shared<const AoRelatorio>(std::move(f));
}

void ConexaoPar::aoPedidoQuadroChave(AoPedidoQuadroChave f) {
  std::lock_guard l(n_->mu);
  if (!n_->fechado) n_->aoPedidoQuadroChave = std::make_shared<const AoPedidoQuadroChave>(std::move(f));
}

Erro ConexaoPar::aplicarOferta(std::string_view sdp) {
  std::lock_guard l(muRecursos_);
  if (!r_) return falhou("conexão fechada");
  if (r_->ofertaAplicada) return falhou("a oferta já foi aplicada");
  auto msg = lerOferta(sdp);
  if (!msg) return msg.falha();
  const auto video = videoVp8(**msg);

  const DescricaoG oferta(gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, (*msg).release()));
  EsperaPromessa espera(n_->sinc);
  g_signal_emit_by_name(r_->webrtc.get(), "set-remote-description", oferta.get(), espera.promessa());
  if (auto resposta = espera.aguardar("descrição remota recusada", kLimiteAcao); !resposta) return resposta.falha();
  r_->ofertaAplicada = true;
  r_->videoOferta = video;
  return {};
}

Erro ConexaoPar::adicionarTrilha(TrilhaVideo& trilha) {
  std::lock_guard l(muRecursos_);
  if (!r_) return falhou("conexão fechada");
  if (!r_->ofertaAplicada || r_->respostaCriada) return falhou("a trilha entra depois da oferta e antes da resposta");
  if (r_->video) return falhou("a trilha já foi adicionada");
  if (!r_->videoOferta) return falhou("a oferta não tem vídeo VP8");
  auto saida = SaidaVideo::montar(GST_BIN(r_->pipeline.get()), r_->webrtc.get(), r_->videoOferta->payload);
  if (!saida) return saida.falha();
  r_->video = *saida;
  trilha.incluir(r_->video);
  return {};
}

Erro ConexaoPar::criarResposta() {
  std::lock_guard l(muRecursos_);
  if (!r_) return falhou("conexão fechada");
  if (!r_->ofertaAplicada) return falhou("a resposta precisa de uma oferta aplicada");
  if (r_->respostaCriada) return falhou("a resposta já foi criada");

  DescricaoG resposta;
  {
    EsperaPromessa espera(n_->sinc);
    g_signal_emit_by_name(r_->webrtc.get(), "create-answer", nullptr, espera.promessa());
    auto reply = espera.aguardar("resposta não criada", kLimiteAcao);
    if (!reply) return reply.falha();
    GstWebRTCSessionDescription* bruta = nullptr;
    if (*reply != nullptr) gst_structure_get(*reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &bruta, nullptr);
    resposta.reset(bruta);
    if (!resposta) return falhou("resposta não criada");
  }
  if (r_->video) {
    if (auto e = ajustarRespostaVideo(*resposta->sdp, *r_->videoOferta)) return e;
  }
  {
    EsperaPromessa espera(n_->sinc);
    g_signal_emit_by_name(r_->webrtc.get(), "set-local-description", resposta.get(), espera.promessa());
    if (auto reply = espera.aguardar("descrição local recusada", kLimiteAcao); !reply) return reply.falha();
  }
  r_->respostaCriada = true;
  vigiarFim(*r_, n_);

  if (r_->video) {
    // The RTP sessions exist once both descriptions are set; with bundling there is one, but every
    // one found is watched.
    const ObjetoGst<GstElement> rtpbin(gst_bin_get_by_name(GST_BIN(r_->webrtc.get()), "rtpbin"));
    if (rtpbin) {
      const std::weak_ptr<Nucleo> alvo = n_;
      for (guint id = 0; id <= r_->videoOferta->linha; ++id) {
        GObject* bruta = nullptr;
        g_signal_emit_by_name(rtpbin.get(), "get-internal-session", id, &bruta);
        ObjetoG<GObject> sessao(bruta);
        if (!sessao) continue;
        const bool vista = std::any_of(r_->sessoesRtp.begin(), r_->sessoesRtp.end(),
                                       [&](const auto& s) { return s.first.get() == sessao.get(); });
        if (vista) continue;
        const gulong sinal = conectarSinal(sessao.get(), "on-receiving-rtcp", G_CALLBACK(Sinais::aoRtcp), alvo);
        r_->sessoesRtp.emplace_back(std::move(sessao), sinal);
      }
    }
    if (r_->sessoesRtp.empty()) logar("rtc: sessão RTP do vídeo não encontrada; relatórios RTCP indisponíveis");
  }
  return {};
}

bool ConexaoPar::aguardarCandidatos(std::chrono::milliseconds limite) {
  std::unique_lock l(n_->sinc->mu);
  n_->sinc->cv.wait_for(l, limite, [&] { return n_->coletaCompleta || n_->sinc->fechada; });
  return n_->coletaCompleta && !n_->sinc->fechada;
}

Resultado<std::string> ConexaoPar::descricaoLocal() const {
  std::lock_guard l(muRecursos_);
  if (!r_) return Falha{"conexão fechada"};
  GstWebRTCSessionDescription* bruta = nullptr;
  g_object_get(r_->webrtc.get(), "local-description", &bruta, nullptr);
  const DescricaoG descricao(bruta);
  if (!descricao) return Falha{"sem descrição local"};
  const TextoG texto(gst_sdp_message_as_text(descricao->sdp));
  if (!texto) return Falha{"sem descrição local"};
  return std::string(texto.get());
}

EstadoConexao ConexaoPar::estado() const { return n_->estado.load(); }

void ConexaoPar::fechar() {
  std::vector<std::shared_ptr<CanalGst>> canais;
  std::shared_ptr<const AoEstado> e;
  std::shared_ptr<const AoCanal> c;
  std::shared_ptr<const AoRelatorio> r;
  std::shared_ptr<const AoPedidoQuadroChave> q;
  {
    std::lock_guard l(n_->mu);
    if (n_->fechado) return;
    n_->fechado = true;
    canais.swap(n_->canais);
    e.swap(n_->aoEstado);
    c.swap(n_->aoCanal);
    r.swap(n_->aoRelatorio);
    q.swap(n_->aoPedidoQuadroChave);
  }
  n_->estado.store(EstadoConexao::fechado);
  n_->fila->parar();
  for (const auto& canal : canais) canal->silenciar();
  // Wakes a set-up step waiting on webrtcbin, so that it lets go of the resources.
  n_->sinc->fechar();
  std::unique_ptr<Recursos> recursos;
  {
    std::lock_guard l(muRecursos_);
    recursos = std::move(r_);
  }
  if (n_->fila->nestaFila()) {
    // This thread is the queue's own: the queue cannot be waited for here.
    desmontarDepois([n = n_, recursos = std::shared_ptr<Recursos>(std::move(recursos)), canais = std::move(canais)] {
      desmontar(*n, *recursos, canais);
    });
  } else {
    desmontar(*n_, *recursos, canais);
  }
  // The callbacks (and whatever they captured) are released last, outside every lock.
}

}  // namespace quorva
