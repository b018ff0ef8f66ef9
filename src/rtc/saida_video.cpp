#include "rtc/saida_video.h"

#include <gst/app/gstappsrc.h>

#include <cstdint>
#include <vector>

#include "rtc/constantes_rtc.h"

namespace quorva {
namespace {

// Undoes a half-built branch: elements leave the pipeline, the requested pad goes back.
struct Desfazer {
  GstBin* pipeline;
  GstElement* webrtc;
  std::vector<GstElement*> elementos;
  GstPad* pad = nullptr;
  bool ativo = true;
  ~Desfazer() {
    if (!ativo) return;
    if (pad != nullptr) gst_element_release_request_pad(webrtc, pad);
    for (GstElement* e : elementos) {
      gst_element_set_state(e, GST_STATE_NULL);
      gst_bin_remove(pipeline, e);
    }
  }
};

}  // namespace

Resultado<std::shared_ptr<SaidaVideo>> SaidaVideo::montar(GstBin* pipeline, GstElement* webrtc, unsigned payload) {
  auto fonte = criarElemento("appsrc");
  auto pay = criarElemento("rtpvp8pay");
  if (!fonte || !pay) return Falha{"elementos de vídeo indisponíveis"};
  const std::uint32_t ssrc = g_random_int();

  const CapsG vp8(gst_caps_new_empty_simple("video/x-vp8"));
  g_object_set(fonte.get(), "caps", vp8.get(), "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE,
               "max-buffers", guint64{kQuadrosEmEsperaVideo}, "max-bytes", guint64{0}, nullptr);
  gst_util_set_object_arg(G_OBJECT(fonte.get()), "leaky-type", "downstream");
  g_object_set(pay.get(), "pt", guint{payload}, "mtu", guint{kMtuRtp}, "ssrc", guint{ssrc}, nullptr);
  gst_util_set_object_arg(G_OBJECT(pay.get()), "picture-id-mode", "15-bit");

  if (gst_bin_add(pipeline, fonte.get()) == FALSE) return Falha{"não foi possível montar o vídeo"};
  Desfazer desfazer{pipeline, webrtc, {fonte.get()}};
  if (gst_bin_add(pipeline, pay.get()) == FALSE) return Falha{"não foi possível montar o vídeo"};
  desfazer.elementos.push_back(pay.get());
  if (gst_element_link(fonte.get(), pay.get()) == FALSE) return Falha{"não foi possível ligar o payloader VP8"};

  ObjetoGst<GstPad> entrada(gst_element_request_pad_simple(webrtc, "sink_%u"));
  if (!entrada) return Falha{"webrtcbin recusou a entrada de vídeo"};
  desfazer.pad = entrada.get();

  GstWebRTCRTPTransceiver* bruto = nullptr;
  g_object_get(entrada.get(), "transceiver", &bruto, nullptr);
  const ObjetoGst<GstWebRTCRTPTransceiver> transceptor(bruto);
  if (!transceptor) return Falha{"webrtcbin não criou o transceptor de vídeo"};
  // The answer takes the offer's payload type for VP8; the SSRC makes it announce a=ssrc ... msid.
  const CapsG preferencias(gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name",
                                               G_TYPE_STRING, "VP8", "clock-rate", G_TYPE_INT, gint{kRelogioVp8},
                                               "payload", G_TYPE_INT, static_cast<gint>(payload), "ssrc", G_TYPE_UINT,
                                               guint{ssrc}, nullptr));
  g_object_set(transceptor.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences",
               preferencias.get(), nullptr);
  g_object_set(entrada.get(), "msid", kFluxoVideo, nullptr);

  const ObjetoGst<GstPad> saidaPay(gst_element_get_static_pad(pay.get(), "src"));
  if (gst_pad_link(saidaPay.get(), entrada.get()) != GST_PAD_LINK_OK) return Falha{"não foi possível ligar o vídeo ao webrtcbin"};
  if (gst_element_sync_state_with_parent(pay.get()) == FALSE || gst_element_sync_state_with_parent(fonte.get()) == FALSE) {
    return Falha{"o vídeo não entrou em execução"};
  }
  desfazer.ativo = false;
  return std::shared_ptr<SaidaVideo>(new SaidaVideo(std::move(fonte)));
}

void SaidaVideo::enviar(GstBuffer* quadro, bool chave, std::chrono::steady_clock::time_point captura) {
  std::lock_guard l(mu_);
  if (!fonte_) return;
  const ObjetoGst<GstClock> relogio(gst_element_get_clock(fonte_.get()));
  if (!relogio) return;
  // The frame's running time on this pipeline's clock is "now" minus the age of the capture, so
  // every connection keeps the capture spacing whatever its own start time.
  const GstClockTime agora = gst_clock_get_time(relogio.get());
  const GstClockTime base = gst_element_get_base_time(fonte_.get());
  if (agora == GST_CLOCK_TIME_NONE || agora < base) return;
  const auto idade = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - captura).count();
  GstClockTime pts = agora - base;
  if (idade > 0) pts = static_cast<GstClockTime>(idade) < pts ? pts - static_cast<GstClockTime>(idade) : 0;
  if (pts < ultimoPts_) pts = ultimoPts_;
  ultimoPts_ = pts;

  GstBuffer* copia = gst_buffer_copy(quadro);  // shares the frame's memory
  GST_BUFFER_PTS(copia) = pts;
  GST_BUFFER_DTS(copia) = GST_CLOCK_TIME_NONE;
  if (!chave) GST_BUFFER_FLAG_SET(copia, GST_BUFFER_FLAG_DELTA_UNIT);
  gst_app_src_push_buffer(GST_APP_SRC(fonte_.get()), copia);
}

void SaidaVideo::desligar() {
  std::lock_guard l(mu_);
  fonte_.reset();
}

}  // namespace quorva
