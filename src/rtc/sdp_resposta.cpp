/*
 * Edits one m= section of the answer in place. It rewrites every msid and every a=ssrc msid value
 * to the fixed stream and track ids, adds a=msid when none exists, and appends the rtcp-fb lines
 * needed for key-frame requests.
 */
#include "rtc/sdp_resposta.h"

#include <string>
#include <string_view>

#include "rtc/constantes_rtc.h"

namespace quorva {
namespace {

// Index of the media attribute `chave` whose value is exactly `valor`, or the count when absent.
guint acharAtributo(const GstSDPMedia& m, const char* chave, std::string_view valor) {
  const guint n = gst_sdp_media_attributes_len(&m);
  for (guint i = 0; i < n; ++i) {
    const GstSDPAttribute* a = gst_sdp_media_get_attribute(&m, i);
    if (g_strcmp0(a->key, chave) == 0 && a->value != nullptr && valor == a->value) return i;
  }
  // Returning the count lets callers test for absence by comparing with
  // gst_sdp_media_attributes_len.
  return n;
}

void substituir(GstSDPMedia& m, guint i, const char* chave, const std::string& valor) {
  GstSDPAttribute a;
  gst_sdp_attribute_set(&a, chave, valor.c_str());
  gst_sdp_media_replace_attribute(&m, i, &a);  // takes a's contents
}

}  // namespace

Erro ajustarRespostaVideo(GstSDPMessage& resposta, const VideoOferta& video) {
  if (video.linha >= gst_sdp_message_medias_len(&resposta)) return falhou("a resposta não tem a seção de vídeo");
  // The message is ours; GStreamer only hands out its sections as read-only views.
  GstSDPMedia& m = g_array_index(resposta.medias, GstSDPMedia, video.linha);
  const std::string msid = std::string(kFluxoVideo) + " " + kTrilhaVideo;

  bool temMsid = false;
  // Replacing keeps the attribute count, so the index stays valid through the loop; attributes
  // without a value are neither replaced nor counted as msid.
  for (guint i = 0; i < gst_sdp_media_attributes_len(&m); ++i) {
    const GstSDPAttribute* a = gst_sdp_media_get_attribute(&m, i);
    if (a->value == nullptr) continue;
    const std::string_view valor = a->value;
    if (g_strcmp0(a->key, "msid") == 0) {
      substituir(m, i, "msid", msid);
      temMsid = true;
    } else if (g_strcmp0(a->key, "ssrc") == 0) {
      // "<ssrc> msid:<stream> <track>"
      const auto espaco = valor.find(' ');
      if (espaco != std::string_view::npos && valor.substr(espaco + 1).starts_with("msid:")) {
        // "1234 msid:a b" becomes "1234 msid:" followed by the fixed stream and track; ssrc lines
        // of other kinds, such as cname, stay as they are.
        substituir(m, i, "ssrc", std::string(valor.substr(0, espaco)) + " msid:" + msid);
      }
    }
  }
  if (!temMsid) gst_sdp_media_add_attribute(&m, "msid", msid.c_str());

  const std::string pt = std::to_string(video.payload);
  for (const char* fb : {" nack pli", " ccm fir"}) {
    const std::string valor = pt + fb;
    // Added only when the exact line is absent: for payload 96 these are "96 nack pli" and "96 ccm
    // fir", so a line echoed from the offer is not doubled.
    if (acharAtributo(m, "rtcp-fb", valor) == gst_sdp_media_attributes_len(&m)) {
      gst_sdp_media_add_attribute(&m, "rtcp-fb", valor.c_str());
    }
  }
  return {};
}

}  // namespace quorva
