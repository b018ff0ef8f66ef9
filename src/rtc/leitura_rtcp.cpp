#include "rtc/leitura_rtcp.h"

#include <gst/rtp/gstrtcpbuffer.h>

#include "rtc/gst_ptr.h"

namespace quorva {

std::ostream& operator<<(std::ostream& os, const RelatorioRecepcao& r) {
  return os << "RelatorioRecepcao{ssrc=" << r.ssrc << " fracao=" << static_cast<int>(r.fracaoPerdida)
            << " perda=" << r.perdaAcumulada << " seq=" << r.maiorSequencia << " jitter=" << r.jitter
            << " lsr=" << r.lsr << " dlsr=" << r.dlsr << "}";
}

LeituraRtcp lerRtcp(std::span<const std::uint8_t> pacote) {
  LeituraRtcp leitura;
  if (pacote.empty()) return leitura;
  // The validators take a non-const pointer but only read.
  auto* dados = const_cast<std::uint8_t*>(pacote.data());
  if (gst_rtcp_buffer_validate_data_reduced(dados, static_cast<guint>(pacote.size())) == FALSE) return leitura;

  const BufferG buffer(gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, dados, pacote.size(), 0,
                                                   pacote.size(), nullptr, nullptr));
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  if (gst_rtcp_buffer_map(buffer.get(), GST_MAP_READ, &rtcp) == FALSE) return leitura;
  GstRTCPPacket p;
  for (gboolean ha = gst_rtcp_buffer_get_first_packet(&rtcp, &p); ha != FALSE; ha = gst_rtcp_packet_move_to_next(&p)) {
    switch (gst_rtcp_packet_get_type(&p)) {
      case GST_RTCP_TYPE_RR: {
        const guint n = gst_rtcp_packet_get_rb_count(&p);
        for (guint i = 0; i < n; ++i) {
          RelatorioRecepcao r;
          gint32 perdidos = 0;
          guint8 fracao = 0;
          gst_rtcp_packet_get_rb(&p, i, &r.ssrc, &fracao, &perdidos, &r.maiorSequencia, &r.jitter, &r.lsr, &r.dlsr);
          r.fracaoPerdida = fracao;
          r.perdaAcumulada = perdidos;
          leitura.relatorios.push_back(r);
        }
        break;
      }
      case GST_RTCP_TYPE_PSFB: {
        const GstRTCPFBType tipo = gst_rtcp_packet_fb_get_type(&p);
        if (tipo == GST_RTCP_PSFB_TYPE_PLI || tipo == GST_RTCP_PSFB_TYPE_FIR) ++leitura.pedidosQuadroChave;
        break;
      }
      default:
        break;
    }
  }
  gst_rtcp_buffer_unmap(&rtcp);
  return leitura;
}

}  // namespace quorva
