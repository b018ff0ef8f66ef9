#include "rtc/saida_video.h"

#include <gst/app/gstappsrc.h>

#include <cstring>

#include "base/registro.h"
#include "rtc/constantes_rtc.h"

namespace quorva {
namespace {

constexpr std::size_t kCabecalhoRtp = 12;

// Undoes a half-built branch: the source leaves the pipeline, the requested pad goes back.
struct Desfazer {
  GstBin* pipeline;
  GstElement* webrtc;
  GstElement* fonte;
  GstPad* pad = nullptr;
  bool ativo = true;
  ~Desfazer() {
    if (!ativo) return;
    if (pad != nullptr) gst_element_release_request_pad(webrtc, pad);
    gst_element_set_state(fonte, GST_STATE_NULL);
    gst_bin_remove(pipeline, fonte);
  }
};

// A copy of an RTP packet under another payload type (the marker bit kept) and SSRC.
BufferG copiaReescrita(std::span<const std::uint8_t> pacote, std::uint8_t payload, std::uint32_t ssrc) {
  BufferG b(gst_buffer_new_allocate(nullptr, pacote.size(), nullptr));
  GstMapInfo m = GST_MAP_INFO_INIT;
  if (!b || gst_buffer_map(b.get(), &m, GST_MAP_WRITE) == FALSE) return nullptr;
  std::memcpy(m.data, pacote.data(), pacote.size());
  m.data[1] = static_cast<std::uint8_t>((m.data[1] & 0x80) | (payload & 0x7F));
  for (int i = 0; i < 4; ++i) m.data[8 + i] = static_cast<std::uint8_t>(ssrc >> (24 - 8 * i));
  gst_buffer_unmap(b.get(), &m);
  return b;
}

// rtpbin's sender reports map NTP time to RTP time through the running time of the packets sent.
// By default it takes the moment a packet is sent, which needs the pipeline's configured latency;
// this pipeline never configures one (its sources come and go while it plays), and rtpbin then
// keeps no running time at all and lets the RTP time in its reports drift. The buffer time of
// the packets is their capture time, the moment their RTP timestamp stands for: use that.
void sincronizarPelaCaptura(GstElement* webrtc) {
  const ObjetoGst<GstElement> rtpbin(gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin"));
  if (!rtpbin || g_object_class_find_property(G_OBJECT_GET_CLASS(rtpbin.get()), "rtcp-sync-send-time") == nullptr) {
    logar("rtc: rtpbin sem rtcp-sync-send-time; os relatórios do emissor podem desviar");
    return;
  }
  g_object_set(rtpbin.get(), "rtcp-sync-send-time", FALSE, nullptr);
}

}  // namespace

Resultado<std::shared_ptr<SaidaVideo>> SaidaVideo::montar(GstBin* pipeline, GstElement* webrtc, unsigned payload) {
  auto fonte = criarElemento("appsrc");
  if (!fonte) return Falha{"elementos de vídeo indisponíveis"};
  const std::uint32_t ssrc = g_random_int();

  // The same caps tell the appsrc what it sends and the transceiver what to answer: the offer's
  // payload type for VP8, and the SSRC, which makes the answer announce a=ssrc.
  const CapsG caps(gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name",
                                       G_TYPE_STRING, "VP8", "clock-rate", G_TYPE_INT, gint{kRelogioVp8}, "payload",
                                       G_TYPE_INT, static_cast<gint>(payload), "ssrc", G_TYPE_UINT, guint{ssrc}, nullptr));
  g_object_set(fonte.get(), "caps", caps.get(), "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE,
               "max-buffers", guint64{kPacotesEmEsperaVideo}, "max-bytes", guint64{0}, nullptr);
  // A full queue drops its oldest buffer list, that is its oldest frame.
  gst_util_set_object_arg(G_OBJECT(fonte.get()), "leaky-type", "downstream");

  if (gst_bin_add(pipeline, fonte.get()) == FALSE) return Falha{"não foi possível montar o vídeo"};
  Desfazer desfazer{pipeline, webrtc, fonte.get()};

  ObjetoGst<GstPad> entrada(gst_element_request_pad_simple(webrtc, "sink_%u"));
  if (!entrada) return Falha{"webrtcbin recusou a entrada de vídeo"};
  desfazer.pad = entrada.get();

  GstWebRTCRTPTransceiver* bruto = nullptr;
  g_object_get(entrada.get(), "transceiver", &bruto, nullptr);
  const ObjetoGst<GstWebRTCRTPTransceiver> transceptor(bruto);
  if (!transceptor) return Falha{"webrtcbin não criou o transceptor de vídeo"};
  g_object_set(transceptor.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences",
               caps.get(), nullptr);
  g_object_set(entrada.get(), "msid", kFluxoVideo, nullptr);
  sincronizarPelaCaptura(webrtc);

  const ObjetoGst<GstPad> saida(gst_element_get_static_pad(fonte.get(), "src"));
  if (gst_pad_link(saida.get(), entrada.get()) != GST_PAD_LINK_OK) return Falha{"não foi possível ligar o vídeo ao webrtcbin"};
  if (gst_element_sync_state_with_parent(fonte.get()) == FALSE) return Falha{"o vídeo não entrou em execução"};
  desfazer.ativo = false;
  return std::shared_ptr<SaidaVideo>(new SaidaVideo(std::move(fonte), static_cast<std::uint8_t>(payload), ssrc));
}

void SaidaVideo::enviar(std::span<const std::span<const std::uint8_t>> pacotes,
                        std::chrono::steady_clock::time_point captura) {
  ListaBuffersG lista(gst_buffer_list_new_sized(static_cast<guint>(pacotes.size())));
  for (const auto& p : pacotes) {
    if (p.size() < kCabecalhoRtp) continue;
    if (BufferG b = copiaReescrita(p, payload_, ssrc_)) gst_buffer_list_add(lista.get(), b.release());
  }
  std::lock_guard l(mu_);
  if (!fonte_ || gst_buffer_list_length(lista.get()) == 0) return;
  const ObjetoGst<GstClock> relogio(gst_element_get_clock(fonte_.get()));
  const GstClockTime agora = relogio ? gst_clock_get_time(relogio.get()) : GST_CLOCK_TIME_NONE;
  const GstClockTime base = gst_element_get_base_time(fonte_.get());
  if (agora == GST_CLOCK_TIME_NONE || agora < base) return;
  // The frame's running time on this pipeline's clock is "now" minus the age of the capture, so
  // that every connection keeps the capture spacing whatever its own start time, and rtpbin's
  // sender reports map these RTP timestamps (taken from the capture time) to the right moment.
  const auto idade = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - captura).count();
  GstClockTime pts = agora - base;
  if (idade > 0) pts = static_cast<GstClockTime>(idade) < pts ? pts - static_cast<GstClockTime>(idade) : 0;
  if (pts < ultimoPts_) pts = ultimoPts_;
  ultimoPts_ = pts;
  for (guint i = 0; i < gst_buffer_list_length(lista.get()); ++i) {
    GstBuffer* b = gst_buffer_list_get_writable(lista.get(), i);
    GST_BUFFER_PTS(b) = pts;
    GST_BUFFER_DTS(b) = GST_CLOCK_TIME_NONE;
  }
  gst_app_src_push_buffer_list(GST_APP_SRC(fonte_.get()), lista.release());
}

void SaidaVideo::desligar() {
  std::lock_guard l(mu_);
  fonte_.reset();
}

}  // namespace quorva
