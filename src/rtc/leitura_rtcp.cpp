#include "rtc/leitura_rtcp.h"

#include <gst/rtp/gstrtcpbuffer.h>

namespace quorva {

std::ostream& operator<<(std::ostream& os, const RelatorioRecepcao& r) {
  return os << "RelatorioRecepcao{ssrc=" << r.ssrc << " fracao=" << static_cast<int>(r.fracaoPerdida)
            << " perda=" << r.perdaAcumulada << " seq=" << r.maiorSequencia << " jitter=" << r.jitter
            << " lsr=" << r.lsr << " dlsr=" << r.dlsr << "}";
}

namespace {

constexpr std::size_t kCabecalho = 4;
constexpr std::size_t kBloco = 24;

std::uint32_t u32(std::span<const std::uint8_t> p, std::size_t pos) {
  return std::uint32_t{p[pos]} << 24 | std::uint32_t{p[pos + 1]} << 16 | std::uint32_t{p[pos + 2]} << 8 | p[pos + 3];
}

// One receiver report: header, sender SSRC, then as many report blocks as its count says.
void lerRr(std::span<const std::uint8_t> p, LeituraRtcp& leitura) {
  const std::size_t n = p[0] & 0x1F;
  if (kCabecalho + 4 + n * kBloco > p.size()) return;  // blocks beyond its own length: a lying packet
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t b = kCabecalho + 4 + i * kBloco;
    RelatorioRecepcao r;
    r.ssrc = u32(p, b);
    r.fracaoPerdida = p[b + 4];
    const std::uint32_t perda = u32(p, b + 4) & 0xFFFFFF;
    r.perdaAcumulada = static_cast<std::int32_t>(perda) - ((perda & 0x800000) != 0 ? 0x1000000 : 0);
    r.maiorSequencia = u32(p, b + 8);
    r.jitter = u32(p, b + 12);
    r.lsr = u32(p, b + 16);
    r.dlsr = u32(p, b + 20);
    leitura.relatorios.push_back(r);
  }
}

}  // namespace

LeituraRtcp lerRtcp(std::span<const std::uint8_t> pacote) {
  LeituraRtcp leitura;
  if (pacote.empty()) return leitura;
  // The validator takes a non-const pointer but only reads. It checks every packet's version and
  // that their lengths add up to the whole.
  if (gst_rtcp_buffer_validate_data_reduced(const_cast<std::uint8_t*>(pacote.data()),
                                            static_cast<guint>(pacote.size())) == FALSE) {
    return leitura;
  }
  // GStreamer's own walk through a compound stops at a packet type it does not know; the lengths
  // lead from one packet to the next whatever their type.
  for (std::size_t pos = 0; pos + kCabecalho <= pacote.size();) {
    const std::size_t tamanho = ((std::size_t{pacote[pos + 2]} << 8 | pacote[pos + 3]) + 1) * 4;
    if (tamanho > pacote.size() - pos) break;
    const auto p = pacote.subspan(pos, tamanho);
    pos += tamanho;
    if (p[1] == GST_RTCP_TYPE_RR) {
      lerRr(p, leitura);
    } else if (p[1] == GST_RTCP_TYPE_PSFB && p.size() >= kCabecalho + 8) {
      // The format is the header's count field; a PLI or a FIR asks for a key frame.
      const unsigned formato = p[0] & 0x1F;
      if (formato == GST_RTCP_PSFB_TYPE_PLI || formato == GST_RTCP_PSFB_TYPE_FIR) ++leitura.pedidosQuadroChave;
    }
  }
  return leitura;
}

}  // namespace quorva
