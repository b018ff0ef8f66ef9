/*
 * A test peer that plays the browser console side of a WebRTC session, built on webrtcbin: it
 * offers, receives video into a decoder whose frames are counted, and records what its data
 * channels receive. Shared state lives in Estado, which the GStreamer signal handlers reach
 * through weak_ptr. Every change goes through mudar, which notifies cv for the aguardar* waits.
 * The expected order is construction, then criarOferta, then aplicarResposta with the answer,
 * which installs the pad probes and the RTCP hook. After that come waits, sends and despedir, and
 * parar disconnects every handler before the objects are released. quadrosVp8 separately encodes
 * test frames.
 */
#include "support/rtc/console_webrtc.h"

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtcpbuffer.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

#include "rtc/gst_inicio.h"
#include "rtc/gst_ptr.h"
#include "rtc/sonda_pad.h"
#include "support/rtc/aborto_sctp.h"

namespace quorva::teste {
namespace {

// Throws when the plugin that provides the factory is not installed.
ObjetoGst<GstElement> exigirElemento(const char* fabrica) {
  auto e = criarElemento(fabrica);
  if (!e) throw std::runtime_error(std::string("elemento ausente: ") + fabrica);
  return e;
}

const GstStructure* esperar(GstPromise* p) {
  // Blocks until the promise settles; the reply stays owned by the promise and is valid only while
  // the promise lives.
  if (gst_promise_wait(p) != GST_PROMISE_RESULT_REPLIED) throw std::runtime_error("promessa não respondida");
  return gst_promise_get_reply(p);
}

// Empty means no error; "erro" stands in when the field is present but holds no GError.
std::string erroDaResposta(const GstStructure* r) {
  if (r == nullptr || !gst_structure_has_field(r, "error")) return {};
  GError* bruto = nullptr;
  // gst_structure_get hands over a copy of the boxed GError that the caller must free.
  gst_structure_get(r, "error", G_TYPE_ERROR, &bruto, nullptr);
  const ErroG e(bruto);
  return e ? e->message : "erro";
}

// Browsers do not map ports through UPnP; libnice would, on a thread of its own.
void semUpnp(GstElement* webrtc) {
  GstWebRTCICE* ice = nullptr;
  // g_object_get returns a new reference, which dono releases at scope end.
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  const ObjetoGst<GstWebRTCICE> dono(ice);
  GObject* agente = nullptr;
  if (ice != nullptr) g_object_get(ice, "agent", &agente, nullptr);
  const ObjetoG<GObject> donoAgente(agente);
  // Disabled only when the ICE object exposes an agent; otherwise this is a no-op.
  if (agente != nullptr) g_object_set(agente, "upnp", FALSE, nullptr);
}

// Adds a=max-message-size to the description's data channel section.
void anunciarMaxMensagem(GstSDPMessage* sdp, std::uint64_t max) {
  // With max-bundle there is normally a single application section, but every one found gets the
  // attribute.
  for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
    GstSDPMedia& m = g_array_index(sdp->medias, GstSDPMedia, i);
    if (g_strcmp0(gst_sdp_media_get_media(&m), "application") == 0) {
      gst_sdp_media_add_attribute(&m, "max-message-size", std::to_string(max).c_str());
    }
  }
}

}  // namespace

// Owned by the console and reached weakly from handlers; mu guards the fields that handlers
// change.
struct ConsoleWebrtc::Estado {
  struct Canal {
    ObjetoG<GstWebRTCDataChannel> gst;
    std::vector<gulong> sinais;
    bool aberto = false;
    bool fechado = false;
    std::vector<Mensagem> mensagens;
  };

  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, Canal> canais;
  // Buffers that reached the fakesink after VP8 decoding.
  int quadros = 0;
  bool coletaCompleta = false;
  // The depayloader's sink pad, set when video arrives; pedirQuadroChave sends its upstream event
  // from here.
  ObjetoGst<GstPad> entradaDepay;

  PipelineG pipeline;
  ObjetoGst<GstElement> webrtc;
  std::vector<gulong> sinais;

  // The first 8 bytes of the last SCTP packet sent (ports and the agent's verification tag), to
  // address an ABORT; and whether the console's output is held back.
  struct Saida {
    // Packed big-endian; 0 means no SCTP packet has been seen, which despedir rejects.
    std::atomic<std::uint64_t> cabecalhoSctp{0};
    std::atomic<bool> calada{false};
    // The last RTP packet received: bit 40 set once one arrived, payload type in bits 32..39, SSRC below.
    std::atomic<std::uint64_t> ultimoRtp{0};
    // The RTP time of the stream at `inicio`, taken from the packet that arrived quickest (its
    // timestamp less the 90 kHz time since `inicio` at its arrival); kSemRtp before any packet.
    static constexpr std::int64_t kSemRtp = INT64_MIN;
    // Only raised, never lowered: the largest value belongs to the packet with the least transit
    // delay.
    std::atomic<std::int64_t> rtpNoInicio{kSemRtp};
    const std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
    std::int64_t tempo90k(std::chrono::steady_clock::time_point t) const {
      // Converts microseconds to 90 kHz ticks: one second, 1,000,000 µs, gives 90,000.
      return std::chrono::duration_cast<std::chrono::microseconds>(t - inicio).count() * 9 / 100;
    }
  };
  // A separate shared_ptr lets the probe lambdas hold it by value and use only its atomics,
  // without taking mu.
  std::shared_ptr<Saida> saida = std::make_shared<Saida>();
  std::vector<SondaPad> sondas;
  // The RTP session that receives the agent's sender reports, and what each of them showed.
  ObjetoG<GObject> sessaoRtp;
  gulong sinalRtcp = 0;
  std::vector<std::chrono::milliseconds> desviosSr;

  // The change runs under mu, and waiters are woken after the lock is dropped.
  template <class F>
  void mudar(F f) {
    {
      std::lock_guard l(mu);
      f();
    }
    cv.notify_all();
  }
};

namespace {

using Estado = ConsoleWebrtc::Estado;

// The data attached to each channel handler, copied out on each call.
struct LigacaoCanal {
  std::weak_ptr<Estado> e;
  std::string rotulo;
};

// A handler's data reaches GStreamer's threads through GLib's locks, which the thread sanitizer does
// not see: it is made under this lock and read under it.
std::mutex muDados;

// Every handler's data is created under muDados, and lerDados reads it under the same lock.
template <class D>
gulong ligar(gpointer instancia, const char* sinal, GCallback handler, D dados) {
  std::lock_guard l(muDados);
  return conectarSinal(instancia, sinal, handler, std::move(dados));
}

template <class D>
D lerDados(gpointer d) {
  std::lock_guard l(muDados);
  // Returns a copy, so the lock is not held while the handler works.
  return *static_cast<D*>(d);
}

void aoAbrir(GstWebRTCDataChannel*, gpointer d) {
  const auto l = lerDados<LigacaoCanal>(d);
  if (auto e = l.e.lock()) e->mudar([&] { e->canais[l.rotulo].aberto = true; });
}

void aoFechar(GstWebRTCDataChannel*, gpointer d) {
  const auto l = lerDados<LigacaoCanal>(d);
  if (auto e = l.e.lock()) e->mudar([&] { e->canais[l.rotulo].fechado = true; });
}

void aoTexto(GstWebRTCDataChannel*, gchar* texto, gpointer d) {
  const auto l = lerDados<LigacaoCanal>(d);
  if (auto e = l.e.lock()) {
    // A null string from GStreamer is stored as an empty text.
    e->mudar([&] { e->canais[l.rotulo].mensagens.emplace_back(std::string(texto != nullptr ? texto : "")); });
  }
}

void aoBinario(GstWebRTCDataChannel*, GBytes* bytes, gpointer d) {
  const auto l = lerDados<LigacaoCanal>(d);
  std::vector<std::uint8_t> v;
  if (bytes != nullptr) {
    gsize n = 0;
    const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &n));
    // The bytes are copied before the lock is taken; the message owns them.
    v.assign(p, p + n);
  }
  if (auto e = l.e.lock()) e->mudar([&] { e->canais[l.rotulo].mensagens.emplace_back(std::move(v)); });
}

void aoColeta(GstElement* webrtc, GParamSpec*, gpointer d) {
  GstWebRTCICEGatheringState s = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc, "ice-gathering-state", &s, nullptr);
  if (auto e = lerDados<std::weak_ptr<Estado>>(d).lock()) {
    // Tracks the current state, so the flag drops back if gathering leaves COMPLETE.
    e->mudar([&] { e->coletaCompleta = s == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE; });
  }
}

void aoQuadro(GstElement*, GstBuffer*, GstPad*, gpointer d) {
  // Each handoff is one decoded frame.
  if (auto e = lerDados<std::weak_ptr<Estado>>(d).lock()) e->mudar([&] { ++e->quadros; });
}

// Each sender report: how far its RTP time is from the RTP time of the stream at its arrival, as
// the quickest packet so far tells it. What is left is the report's own transit time, less that
// packet's, unless the sender's mapping of its clock to RTP time is wrong.
void aoRtcp(GObject*, GstBuffer* pacote, gpointer d) {
  const auto e = lerDados<std::weak_ptr<Estado>>(d).lock();
  if (!e) return;
  const std::int64_t noInicio = e->saida->rtpNoInicio.load();
  // Without a received RTP packet there is no reference, so the report is ignored.
  if (noInicio == Estado::Saida::kSemRtp) return;
  // The RTP time the stream should show now, according to the quickest packet so far.
  const std::int64_t esperado = noInicio + e->saida->tempo90k(std::chrono::steady_clock::now());
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  if (gst_rtcp_buffer_map(pacote, GST_MAP_READ, &rtcp) == FALSE) return;
  std::vector<std::chrono::milliseconds> desvios;
  GstRTCPPacket p;
  for (gboolean ha = gst_rtcp_buffer_get_first_packet(&rtcp, &p); ha != FALSE; ha = gst_rtcp_packet_move_to_next(&p)) {
    if (gst_rtcp_packet_get_type(&p) != GST_RTCP_TYPE_SR) continue;
    guint32 rtp = 0;
    gst_rtcp_packet_sr_get_sender_info(&p, nullptr, nullptr, &rtp, nullptr, nullptr);
    // esperado is truncated to 32 bits and the difference is read as signed, so RTP wraparound is
    // harmless. For example, esperado 2^32 + 100 and rtp 1000 give 900 ticks, which divided by 90
    // is 10 ms.
    desvios.emplace_back(static_cast<std::int32_t>(rtp - static_cast<std::uint32_t>(esperado)) / 90);
  }
  gst_rtcp_buffer_unmap(&rtcp);
  // A compound packet with no sender report adds nothing.
  if (!desvios.empty()) e->mudar([&] { e->desviosSr.insert(e->desviosSr.end(), desvios.begin(), desvios.end()); });
}

// Builds depay, decoder and fakesink inside the running pipeline for a new webrtcbin source pad,
// then links the pad to them.
void ligarVideo(const std::shared_ptr<Estado>& e, GstPad* pad) {
  auto depay = exigirElemento("rtpvp8depay");
  auto dec = exigirElemento("vp8dec");
  auto sink = exigirElemento("fakesink");
  g_object_set(sink.get(), "signal-handoffs", TRUE, "sync", FALSE, "async", FALSE, nullptr);
  ligar(sink.get(), "handoff", G_CALLBACK(aoQuadro), std::weak_ptr<Estado>(e));
  GstBin* bin = GST_BIN(e->pipeline.get());
  gst_bin_add_many(bin, depay.get(), dec.get(), sink.get(), nullptr);
  gst_element_link_many(depay.get(), dec.get(), sink.get(), nullptr);
  // Downstream elements are brought to the pipeline state first, so each one runs before the one
  // upstream can push into it.
  for (GstElement* x : {sink.get(), dec.get(), depay.get()}) gst_element_sync_state_with_parent(x);
  ObjetoGst<GstPad> entrada(gst_element_get_static_pad(depay.get(), "sink"));
  gst_pad_link(pad, entrada.get());
  // mu is taken only to publish the pad for pedirQuadroChave.
  std::lock_guard l(e->mu);
  e->entradaDepay = std::move(entrada);
}

void aoPad(GstElement*, GstPad* pad, gpointer d) {
  const auto e = lerDados<std::weak_ptr<Estado>>(d).lock();
  // Only source pads carry received media; the console's own sink pads are ignored.
  if (!e || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  try {
    // Throws when a VP8 element is missing.
    ligarVideo(e, pad);
  } catch (const std::exception&) {
    // The test then sees no decoded frames.
  }
}

}  // namespace

ConsoleWebrtc::ConsoleWebrtc(Opcoes opcoes)
    : e_(std::make_shared<Estado>()),
      candidatosMdns_(std::move(opcoes.candidatosMdns)),
      semCandidatosReais_(opcoes.semCandidatosReais),
      maxMensagem_(opcoes.maxMensagem) {
  if (auto erro = iniciarGst()) throw std::runtime_error(erro->texto);
  // gst_pipeline_new returns a floating reference; sinking it makes the wrapper the owner.
  e_->pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
  e_->webrtc = exigirElemento("webrtcbin");
  // max-bundle puts all media on one transport, which aplicarResposta relies on when it takes
  // session 0.
  gst_util_set_object_arg(G_OBJECT(e_->webrtc.get()), "bundle-policy", "max-bundle");
  gst_bin_add(GST_BIN(e_->pipeline.get()), e_->webrtc.get());
  // Done before the pipeline starts, so the ICE agent never tries UPnP during gathering.
  semUpnp(e_->webrtc.get());
  const std::weak_ptr<Estado> fraco = e_;
  // Handlers are connected before PLAYING, so no gathering change or new pad is missed.
  e_->sinais.push_back(ligar(e_->webrtc.get(), "notify::ice-gathering-state", G_CALLBACK(aoColeta), fraco));
  e_->sinais.push_back(ligar(e_->webrtc.get(), "pad-added", G_CALLBACK(aoPad), fraco));
  if (gst_element_set_state(e_->pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    throw std::runtime_error("pipeline do console não iniciou");
  }
  if (opcoes.video) {
    std::string descricao = "application/x-rtp,media=video,encoding-name=" + opcoes.codecVideo +
                            ",clock-rate=90000,payload=" + std::to_string(opcoes.payloadVideo);
    if (opcoes.rtcpFbVideo) descricao += ",rtcp-fb-nack-pli=(boolean)true,rtcp-fb-ccm-fir=(boolean)true";
    const CapsG caps(gst_caps_from_string(descricao.c_str()));
    GstWebRTCRTPTransceiver* t = nullptr;
    g_signal_emit_by_name(e_->webrtc.get(), "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY,
                          caps.get(), &t);
    // add-transceiver returns a reference that is released here; webrtcbin keeps its own.
    const ObjetoGst<GstWebRTCRTPTransceiver> transceptor(t);
  }
  for (const auto& rotulo : opcoes.canais) {
    GstWebRTCDataChannel* bruto = nullptr;
    // Text from '#' on stays local, so two channels may share a label on the wire: "ctl#2" is
    // created as "ctl" but stored under "ctl#2".
    const std::string rotuloNoFio = rotulo.substr(0, rotulo.find('#'));
    g_signal_emit_by_name(e_->webrtc.get(), "create-data-channel", rotuloNoFio.c_str(), nullptr, &bruto);
    if (bruto == nullptr) throw std::runtime_error("canal não criado: " + rotulo);
    Estado::Canal c;
    c.gst.reset(bruto);
    const LigacaoCanal l{fraco, rotulo};
    // Each handler gets its own copy of l, freed when the handler is disconnected.
    c.sinais = {ligar(bruto, "on-open", G_CALLBACK(aoAbrir), l),
                ligar(bruto, "on-close", G_CALLBACK(aoFechar), l),
                ligar(bruto, "on-message-string", G_CALLBACK(aoTexto), l),
                ligar(bruto, "on-message-data", G_CALLBACK(aoBinario), l)};
    std::lock_guard trava(e_->mu);
    e_->canais.emplace(rotulo, std::move(c));
  }
}

ConsoleWebrtc::~ConsoleWebrtc() { parar(); }

void ConsoleWebrtc::parar() {
  std::map<std::string, Estado::Canal> canais;
  std::vector<SondaPad> sondas;
  ObjetoG<GObject> sessao;
  gulong sinalRtcp = 0;
  {
    std::lock_guard l(e_->mu);
    // A null pipeline means parar already ran, so later calls, including the destructor's, return
    // here.
    if (!e_->pipeline) return;
    // Objects are taken out under mu and released only after both locks are dropped.
    canais.swap(e_->canais);
    sondas.swap(e_->sondas);
    sessao.swap(e_->sessaoRtp);
    sinalRtcp = e_->sinalRtcp;
    e_->entradaDepay.reset();
  }
  {
    // Disconnecting frees the handlers' data.
    std::lock_guard l(muDados);
    if (sessao) g_signal_handler_disconnect(sessao.get(), sinalRtcp);
    for (auto& [rotulo, c] : canais) {
      for (const gulong id : c.sinais) g_signal_handler_disconnect(c.gst.get(), id);
    }
    for (const gulong id : e_->sinais) g_signal_handler_disconnect(e_->webrtc.get(), id);
  }
  // Channels and probes go before webrtcbin and the pipeline that contain them.
  canais.clear();
  sondas.clear();
  e_->webrtc.reset();
  e_->pipeline.reset();
}

void ConsoleWebrtc::despedir(Despedida d) {
  // abortoSctp needs a full 12-byte common header; only the first 8 bytes are filled in, and it
  // recomputes the checksum.
  std::vector<std::uint8_t> modelo(12, 0);
  const std::uint64_t cabecalho = e_->saida->cabecalhoSctp.load();
  // Unpacks the big-endian value into the byte order in which it was captured.
  for (int i = 0; i < 8; ++i) modelo[i] = static_cast<std::uint8_t>(cabecalho >> (56 - 8 * i));
  const auto entradas = padsInternos(e_->webrtc.get(), "dtlsenc", "sink");
  if (entradas.empty()) throw std::runtime_error("console sem codificador DTLS");
  for (const auto& pad : entradas) {
    if (d.abortarSctp) {
      // Checked inside the loop, so fecharDtls alone works before any SCTP traffic.
      if (cabecalho == 0) throw std::runtime_error("nenhum pacote SCTP enviado ainda");
      const auto aborto = abortoSctp(modelo);
      // Into the DTLS encoder, in turn with what the SCTP encoder sends it.
      gst_pad_chain(pad.get(), gst_buffer_new_memdup(aborto.data(), aborto.size()));
    }
    // An end of stream makes the DTLS encoder send close_notify.
    if (d.fecharDtls) gst_pad_send_event(pad.get(), gst_event_new_eos());
  }
}

// Read by the nicesink probe on each outgoing buffer.
void ConsoleWebrtc::calar(bool calado) { e_->saida->calada = calado; }

std::string ConsoleWebrtc::criarOferta() {
  DescricaoG oferta;
  {
    const PromessaG p(gst_promise_new());
    g_signal_emit_by_name(e_->webrtc.get(), "create-offer", nullptr, p.get());
    const GstStructure* r = esperar(p.get());
    GstWebRTCSessionDescription* bruta = nullptr;
    if (r != nullptr) gst_structure_get(r, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &bruta, nullptr);
    oferta.reset(bruta);
    if (!oferta) throw std::runtime_error("oferta não criada: " + erroDaResposta(r));
    // Added before the description is set locally, so the local description carries the attribute.
    if (maxMensagem_ != 0) anunciarMaxMensagem(oferta->sdp, maxMensagem_);
  }
  {
    const PromessaG p(gst_promise_new());
    g_signal_emit_by_name(e_->webrtc.get(), "set-local-description", oferta.get(), p.get());
    if (auto erro = erroDaResposta(esperar(p.get())); !erro.empty()) throw std::runtime_error(erro);
  }
  {
    std::unique_lock l(e_->mu);
    // Waits up to 10 s for gathering to complete, so the local description read next holds every
    // candidate.
    if (!e_->cv.wait_for(l, 10s, [&] { return e_->coletaCompleta; })) throw std::runtime_error("coleta do console");
  }
  GstWebRTCSessionDescription* bruta = nullptr;
  g_object_get(e_->webrtc.get(), "local-description", &bruta, nullptr);
  const DescricaoG local(bruta);
  const TextoG texto(gst_sdp_message_as_text(local->sdp));
  std::string sdp = texto.get();
  if (semCandidatosReais_) {
    for (auto pos = sdp.find("\r\na=candidate:"); pos != std::string::npos; pos = sdp.find("\r\na=candidate:", pos)) {
      // Removes the line's content but keeps the CRLF that ends it. "x\r\na=candidate:1 …\r\na=y"
      // becomes "x\r\na=y", and the next search starts at the same place.
      sdp.erase(pos, sdp.find("\r\n", pos + 2) - pos);
    }
  }
  const auto m = sdp.find("\r\nm=");
  auto fimSecao = m == std::string::npos ? std::string::npos : sdp.find("\r\nm=", m + 2);
  // Without a second m-line, the extras go before the final CRLF, which is the end of the only
  // section.
  if (fimSecao == std::string::npos) fimSecao = sdp.size() - 2;
  std::string extras;
  for (std::size_t i = 0; i < candidatosMdns_.size(); ++i) {
    // Each mDNS name becomes a host candidate with priority 2122252543: the second gets foundation
    // 901 and port 50001.
    extras += "\r\na=candidate:" + std::to_string(900 + i) + " 1 UDP 2122252543 " + candidatosMdns_[i] +
              " " + std::to_string(50000 + i) + " typ host";
  }
  sdp.insert(fimSecao, extras);
  return sdp;
}

std::string ConsoleWebrtc::aplicarResposta(const std::string& sdp) {
  GstSDPMessage* msg = nullptr;
  // A parse failure is returned as text instead of being thrown, like a rejected answer.
  if (gst_sdp_message_new_from_text(sdp.c_str(), &msg) != GST_SDP_OK) return "SDP ilegível";
  // The remote side gets the same attribute, so both descriptions agree on the limit.
  if (maxMensagem_ != 0) anunciarMaxMensagem(msg, maxMensagem_);
  // The session description takes ownership of msg.
  const DescricaoG resposta(gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, msg));
  const PromessaG p(gst_promise_new());
  g_signal_emit_by_name(e_->webrtc.get(), "set-remote-description", resposta.get(), p.get());
  auto erro = erroDaResposta(esperar(p.get()));
  if (!erro.empty()) return erro;
  // Both descriptions are set: the transports and the RTP session exist. Everything is bundled:
  // the first session carries the video.
  const ObjetoGst<GstElement> rtpbin(gst_bin_get_by_name(GST_BIN(e_->webrtc.get()), "rtpbin"));
  GObject* brutaSessao = nullptr;
  if (rtpbin) g_signal_emit_by_name(rtpbin.get(), "get-internal-session", 0u, &brutaSessao);
  ObjetoG<GObject> sessao(brutaSessao);
  gulong sinalRtcp = 0;
  // Only when the session exists; otherwise desviosRelatoriosEmissor stays empty.
  if (sessao) sinalRtcp = ligar(sessao.get(), "on-receiving-rtcp", G_CALLBACK(aoRtcp), std::weak_ptr<Estado>(e_));
  std::lock_guard l(e_->mu);
  // Every SCTP packet leaving the encoder records its first 8 bytes: the ports and the
  // verification tag.
  for (auto& pad : padsInternos(e_->webrtc.get(), "sctpenc", "src")) {
    e_->sondas.emplace_back(std::move(pad), [s = e_->saida](GstBuffer* b) {
      std::uint8_t inicio[8];
      if (gst_buffer_extract(b, 0, inicio, sizeof inicio) == sizeof inicio) {
        std::uint64_t v = 0;
        for (const std::uint8_t x : inicio) v = (v << 8) | x;
        s->cabecalhoSctp = v;
      }
      return true;
    });
  }
  // RTP as it arrives, decrypted, before any jitter buffer.
  for (auto& pad : padsInternos(e_->webrtc.get(), "srtpdec", "rtp_src")) {
    e_->sondas.emplace_back(std::move(pad), [s = e_->saida](GstBuffer* b) {
      std::uint8_t h[12];
      if (gst_buffer_extract(b, 0, h, sizeof h) == sizeof h) {
        // Bit 40 keeps the value nonzero even for payload type 0 and SSRC 0, so ultimoRtp reads 0
        // as no packet. The payload type is the low 7 bits of byte 1, without the marker bit; the
        // SSRC is bytes 8 to 11.
        std::uint64_t v = (std::uint64_t{1} << 40) | (std::uint64_t{h[1] & 0x7Fu} << 32);
        for (int i = 8; i < 12; ++i) v |= std::uint64_t{h[i]} << (8 * (11 - i));
        s->ultimoRtp = v;
        std::int64_t ts = 0;
        // Bytes 4 to 7 are the RTP timestamp, big-endian.
        for (int i = 4; i < 8; ++i) ts = (ts << 8) | h[i];
        // Subtracting the elapsed time since inicio gives the timestamp that would have been seen
        // at inicio; a packet delayed in transit gives a smaller value.
        const std::int64_t noInicio = ts - s->tempo90k(std::chrono::steady_clock::now());
        std::int64_t antes = s->rtpNoInicio.load();
        // The compare-and-swap loop raises the value only when it is larger and retries when
        // another thread changed it meanwhile.
        while (noInicio > antes && !s->rtpNoInicio.compare_exchange_weak(antes, noInicio)) {
        }
      }
      return true;
    });
  }
  for (auto& pad : padsInternos(e_->webrtc.get(), "nicesink", "sink")) {
    // The probe holds the buffer back while calar(true) is in effect.
    e_->sondas.emplace_back(std::move(pad), [s = e_->saida](GstBuffer*) { return !s->calada.load(); });
  }
  // Stored under mu, so parar finds and disconnects the RTCP handler.
  e_->sessaoRtp = std::move(sessao);
  e_->sinalRtcp = sinalRtcp;
  return {};
}

bool ConsoleWebrtc::aguardarAberto(const std::string& rotulo, std::chrono::milliseconds limite) {
  std::unique_lock l(e_->mu);
  // An unknown label gets an empty entry through operator[], so the wait just times out with
  // false.
  return e_->cv.wait_for(l, limite, [&] { return e_->canais[rotulo].aberto; });
}

bool ConsoleWebrtc::aguardarFechado(const std::string& rotulo, std::chrono::milliseconds limite) {
  std::unique_lock l(e_->mu);
  return e_->cv.wait_for(l, limite, [&] { return e_->canais[rotulo].fechado; });
}

std::vector<ConsoleWebrtc::Mensagem> ConsoleWebrtc::aguardarMensagens(const std::string& rotulo, std::size_t n,
                                                                      std::chrono::milliseconds limite) {
  std::unique_lock l(e_->mu);
  // Returns what arrived even on a timeout, which may be fewer than n messages.
  e_->cv.wait_for(l, limite, [&] { return e_->canais[rotulo].mensagens.size() >= n; });
  return e_->canais[rotulo].mensagens;
}

void ConsoleWebrtc::enviarTexto(const std::string& rotulo, const std::string& texto) {
  std::lock_guard l(e_->mu);
  GError* bruto = nullptr;
  // canais.at throws std::out_of_range for an unknown label; mu is held during the send, so parar
  // cannot release the channel meanwhile.
  if (gst_webrtc_data_channel_send_string_full(e_->canais.at(rotulo).gst.get(), texto.c_str(), &bruto) == FALSE) {
    const ErroG erro(bruto);
    throw std::runtime_error(erro ? erro->message : "envio");
  }
}

void ConsoleWebrtc::enviarBinario(const std::string& rotulo, const std::vector<std::uint8_t>& dados) {
  // The data is copied into GBytes before the lock is taken.
  const BytesG bytes(g_bytes_new(dados.data(), dados.size()));
  std::lock_guard l(e_->mu);
  GError* bruto = nullptr;
  if (gst_webrtc_data_channel_send_data_full(e_->canais.at(rotulo).gst.get(), bytes.get(), &bruto) == FALSE) {
    const ErroG erro(bruto);
    throw std::runtime_error(erro ? erro->message : "envio");
  }
}

void ConsoleWebrtc::fecharCanal(const std::string& rotulo) {
  std::lock_guard l(e_->mu);
  gst_webrtc_data_channel_close(e_->canais.at(rotulo).gst.get());
}

bool ConsoleWebrtc::aguardarQuadros(int n, std::chrono::milliseconds limite) {
  std::unique_lock l(e_->mu);
  return e_->cv.wait_for(l, limite, [&] { return e_->quadros >= n; });
}

std::vector<std::chrono::milliseconds> ConsoleWebrtc::desviosRelatoriosEmissor() const {
  std::lock_guard l(e_->mu);
  return e_->desviosSr;
}

std::optional<ConsoleWebrtc::Rtp> ConsoleWebrtc::ultimoRtp() const {
  const std::uint64_t v = e_->saida->ultimoRtp.load();
  if (v == 0) return std::nullopt;
  // Bits 32 to 38 hold the payload type, and the low 32 bits hold the SSRC.
  return Rtp{static_cast<int>((v >> 32) & 0x7F), static_cast<std::uint32_t>(v)};
}

void ConsoleWebrtc::pedirQuadroChave() {
  ObjetoGst<GstPad> pad;
  {
    std::lock_guard l(e_->mu);
    // Copied under mu, so the event is pushed without holding the lock.
    pad = novaRef(e_->entradaDepay.get());
  }
  // Nothing to ask for until a video pad has been linked.
  if (!pad) throw std::runtime_error("nenhum vídeo recebido ainda");
  // The upstream event a decoder sends; rtpsession turns it into RTCP feedback.
  GstEvent* ev = gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM,
                                      gst_structure_new("GstForceKeyUnit", "all-headers", G_TYPE_BOOLEAN, TRUE,
                                                        "count", G_TYPE_UINT, 0u, nullptr));
  // Pushed upstream from the depayloader toward webrtcbin.
  gst_pad_push_event(pad.get(), ev);
}

// Encodes n frames of a 160×120 moving-ball test pattern at 15 frames per second and returns each
// encoded VP8 buffer. Keyframes are spaced at most 1000 frames apart.
std::vector<std::vector<std::uint8_t>> quadrosVp8(int n) {
  if (auto erro = iniciarGst()) throw std::runtime_error(erro->texto);
  const std::string descricao =
      "videotestsrc num-buffers=" + std::to_string(n) +
      " pattern=ball ! video/x-raw,width=160,height=120,framerate=15/1 ! vp8enc deadline=1 "
      "keyframe-max-dist=1000 ! appsink name=saida sync=false";
  GError* bruto = nullptr;
  GstElement* criado = gst_parse_launch(descricao.c_str(), &bruto);
  // gst_parse_launch may return a floating reference; it is sunk so the wrapper owns a normal one.
  if (criado != nullptr && g_object_is_floating(criado) != FALSE) gst_object_ref_sink(criado);
  PipelineG p(criado);
  const ErroG erro(bruto);
  // A set GError counts as failure even when a pipeline was returned.
  if (!p || erro) throw std::runtime_error(erro ? erro->message : "codificador VP8");
  const ObjetoGst<GstElement> saida(gst_bin_get_by_name(GST_BIN(p.get()), "saida"));
  gst_element_set_state(p.get(), GST_STATE_PLAYING);
  std::vector<std::vector<std::uint8_t>> quadros;
  // pull_sample blocks until a sample arrives and returns null at end of stream, after num-buffers
  // frames.
  while (GstSample* amostra = gst_app_sink_pull_sample(GST_APP_SINK(saida.get()))) {
    GstBuffer* b = gst_sample_get_buffer(amostra);
    GstMapInfo m = GST_MAP_INFO_INIT;
    if (gst_buffer_map(b, &m, GST_MAP_READ) != FALSE) {
      // The bytes are copied out because the buffer is unmapped and the sample released right
      // after.
      quadros.emplace_back(m.data, m.data + m.size);
      gst_buffer_unmap(b, &m);
    }
    gst_sample_unref(amostra);
  }
  return quadros;
}

}  // namespace quorva::teste
