/*
 * Parses a remote offer with GStreamer's SDP parser after a cheap v=0 prefix check. It then finds
 * the payload type to send VP8 under: the first accepted video section whose rtpmap names VP8 at
 * 90 kHz.
 */
#include "rtc/sdp_oferta.h"

#include <charconv>
#include <string>

namespace quorva {

Resultado<MensagemSdpG> lerOferta(std::string_view texto) {
  if (!texto.starts_with("v=0")) return Falha{"SDP inválido: não começa com v=0"};
  GstSDPMessage* bruto = nullptr;
  if (gst_sdp_message_new(&bruto) != GST_SDP_OK) return Falha{"SDP inválido: sem memória"};
  MensagemSdpG msg(bruto);
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(texto.data()), static_cast<guint>(texto.size()),
                                   msg.get()) != GST_SDP_OK) {
    return Falha{"SDP inválido: não foi possível ler"};
  }
  if (gst_sdp_message_medias_len(msg.get()) == 0) return Falha{"SDP inválido: nenhuma seção de mídia"};
  return msg;
}

namespace {

// "96 VP8/90000" → 96 when the encoding is VP8 at 90 kHz.
std::optional<unsigned> payloadVp8(std::string_view rtpmap) {
  const auto espaco = rtpmap.find(' ');
  if (espaco == std::string_view::npos) return std::nullopt;
  unsigned pt = 0;
  // The number must fill everything before the space and fit the 7-bit payload type, so "96x
  // VP8/90000" or "200 VP8/90000" gives nothing.
  const auto [fim, ec] = std::from_chars(rtpmap.data(), rtpmap.data() + espaco, pt);
  if (ec != std::errc{} || fim != rtpmap.data() + espaco || pt > 127) return std::nullopt;
  std::string codec(rtpmap.substr(espaco + 1));
  // Encoding names compare case-insensitively: "96 vp8/90000" yields 96.
  for (char& c : codec) c = static_cast<char>(g_ascii_toupper(c));
  if (codec != "VP8/90000") return std::nullopt;
  return pt;
}

}  // namespace

std::optional<VideoOferta> videoVp8(const GstSDPMessage& sdp) {
  const guint n = gst_sdp_message_medias_len(&sdp);
  for (guint i = 0; i < n; ++i) {
    const GstSDPMedia* m = gst_sdp_message_get_media(&sdp, i);
    // A video section without VP8 is skipped, and the search moves on to the next section.
    if (g_strcmp0(gst_sdp_media_get_media(m), "video") != 0 || gst_sdp_media_get_port(m) == 0) continue;
    for (guint a = 0; a < gst_sdp_media_attributes_len(m); ++a) {
      const GstSDPAttribute* attr = gst_sdp_media_get_attribute(m, a);
      if (g_strcmp0(attr->key, "rtpmap") != 0 || attr->value == nullptr) continue;
      // The first VP8 rtpmap of the section wins, and i is its m= index.
      if (const auto pt = payloadVp8(attr->value)) return VideoOferta{i, *pt};
    }
  }
  return std::nullopt;
}

}  // namespace quorva
