/*
 * Tests lerRtcp, which reads an RTCP compound packet into its receiver-report blocks plus a count
 * of keyframe requests. Packets are built with GStreamer's RTCP writer through Compondo, so each
 * suite starts GStreamer before any packet is built. Fixed cases check that RR blocks come back in
 * order, that PLI and FIR each count, and that blocks inside an SR are left out. A parameterised
 * table checks two things: malformed input yields nothing, and known packets are still read when
 * unknown ones sit around them.
 */
#include "rtc/leitura_rtcp.h"

#include <gst/rtp/gstrtcpbuffer.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rtc/gst_inicio.h"
#include "rtc/gst_ptr.h"

namespace quorva {
namespace {

// Builds RTCP compound packets with GStreamer's own writer.
class Compondo {
 public:
  // b_ owns a new RTCP buffer sized 1500, and rtcp_ keeps it mapped for writing until bytes()
  // unmaps it. Each builder call appends one packet, in call order, so bytes() has to be the last
  // call on a Compondo.
  Compondo() : b_(gst_rtcp_buffer_new(1500)) { gst_rtcp_buffer_map(b_.get(), GST_MAP_READWRITE, &rtcp_); }

  Compondo& rr(std::uint32_t remetente, const std::vector<RelatorioRecepcao>& blocos) {
    GstRTCPPacket p;
    gst_rtcp_buffer_add_packet(&rtcp_, GST_RTCP_TYPE_RR, &p);
    gst_rtcp_packet_rr_set_ssrc(&p, remetente);
    for (const auto& r : blocos) {
      gst_rtcp_packet_add_rb(&p, r.ssrc, r.fracaoPerdida, r.perdaAcumulada, r.maiorSequencia, r.jitter, r.lsr, r.dlsr);
    }
    return *this;
  }
  Compondo& sr(std::uint32_t remetente, const RelatorioRecepcao& bloco) {
    GstRTCPPacket p;
    gst_rtcp_buffer_add_packet(&rtcp_, GST_RTCP_TYPE_SR, &p);
    // Only the report block matters here; the reader is expected to skip blocks carried in an SR.
    gst_rtcp_packet_sr_set_sender_info(&p, remetente, 1, 2, 3, 4);
    gst_rtcp_packet_add_rb(&p, bloco.ssrc, bloco.fracaoPerdida, bloco.perdaAcumulada, bloco.maiorSequencia, bloco.jitter,
                           bloco.lsr, bloco.dlsr);
    return *this;
  }
  Compondo& fb(GstRTCPType tipo, GstRTCPFBType formato, std::uint32_t midia) {
    GstRTCPPacket p;
    gst_rtcp_buffer_add_packet(&rtcp_, tipo, &p);
    gst_rtcp_packet_fb_set_type(&p, formato);
    gst_rtcp_packet_fb_set_sender_ssrc(&p, 1);
    gst_rtcp_packet_fb_set_media_ssrc(&p, midia);
    // A FIR carries two zeroed FCI words, the size of one FIR entry. A PLI gets no FCI at all.
    if (formato == GST_RTCP_PSFB_TYPE_FIR) {
      gst_rtcp_packet_fb_set_fci_length(&p, 2);
      guint8* fci = gst_rtcp_packet_fb_get_fci(&p);
      std::fill(fci, fci + 8, 0);
    }
    // An RTPFB packet such as NACK gets one zeroed FCI word.
    if (tipo == GST_RTCP_TYPE_RTPFB) {
      gst_rtcp_packet_fb_set_fci_length(&p, 1);
      guint8* fci = gst_rtcp_packet_fb_get_fci(&p);
      std::fill(fci, fci + 4, 0);
    }
    return *this;
  }
  // Unmapping the RTCP view first trims the buffer to the packets actually written. Only then is
  // the whole buffer copied out.
  std::vector<std::uint8_t> bytes() {
    gst_rtcp_buffer_unmap(&rtcp_);
    GstMapInfo m = GST_MAP_INFO_INIT;
    gst_buffer_map(b_.get(), &m, GST_MAP_READ);
    std::vector<std::uint8_t> v(m.data, m.data + m.size);
    gst_buffer_unmap(b_.get(), &m);
    return v;
  }

 private:
  BufferG b_;
  GstRTCPBuffer rtcp_ = GST_RTCP_BUFFER_INIT;
};

class LeituraRtcp : public ::testing::Test {
 protected:
  // iniciarGst has to succeed before any Compondo is built.
  static void SetUpTestSuite() { ASSERT_EQ(iniciarGst(), Erro{}); }
};

// kA pushes fields toward their limits: full fraction lost, a highest sequence above 16 bits, and
// nonzero LSR and DLSR. kB has a negative cumulative loss, which must come back with its sign.
const RelatorioRecepcao kA{0x11223344, 255, 1234, 70000, 90, 0xAABBCCDD, 65536};
const RelatorioRecepcao kB{0x55667788, 0, -3, 12, 0, 0, 0};

TEST_F(LeituraRtcp, BlocosDoRelatorioDoReceptorEmOrdem) {
  const auto leitura = lerRtcp(Compondo().rr(9, {kA, kB}).bytes());
  EXPECT_EQ(leitura.relatorios, (std::vector<RelatorioRecepcao>{kA, kB}));
  EXPECT_EQ(leitura.pedidosQuadroChave, 0);
}

TEST_F(LeituraRtcp, PliEFirContamComoPedidosDeQuadroChave) {
  const auto leitura = lerRtcp(Compondo()
                                   .rr(9, {kA})
                                   .fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_PLI, kA.ssrc)
                                   .fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_FIR, 0)
                                   .fb(GST_RTCP_TYPE_RTPFB, GST_RTCP_RTPFB_TYPE_NACK, kA.ssrc)
                                   .bytes());
  EXPECT_EQ(leitura.relatorios, std::vector<RelatorioRecepcao>{kA});
  // PLI and FIR count, 1 + 1 = 2, even though the FIR's media SSRC is 0. The NACK is read but not
  // counted.
  EXPECT_EQ(leitura.pedidosQuadroChave, 2);
}

TEST_F(LeituraRtcp, PliSozinhoEmPacoteReduzido) {
  // rtcp-rsize: browsers send feedback without a leading report.
  EXPECT_EQ(lerRtcp(Compondo().fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_PLI, 5).bytes()).pedidosQuadroChave, 1);
}

TEST_F(LeituraRtcp, BlocosDoRelatorioDoEmissorSaoIgnorados) {
  // The SR's block kA is absent from the result; only the RR's kB is returned.
  const auto leitura = lerRtcp(Compondo().sr(9, kA).rr(9, {kB}).bytes());
  EXPECT_EQ(leitura.relatorios, std::vector<RelatorioRecepcao>{kB});
}

// A packet of a type this reader does not know (and GStreamer's writer does not write): version 2,
// type `tipo`, one word of body.
std::vector<std::uint8_t> desconhecido(std::uint8_t tipo) { return {0x80, tipo, 0x00, 0x01, 0, 0, 0, 9}; }

// Appends b to a, producing two packets back to back in one compound.
std::vector<std::uint8_t> junto(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One table row: a case name, a packet factory, the blocks expected, and the keyframe requests
// expected (0 unless given).
struct CasoRobustez {
  std::string nome;
  std::function<std::vector<std::uint8_t>()> pacote;  // built once GStreamer has started
  std::vector<RelatorioRecepcao> relatorios;
  int pedidos = 0;
};

// Makes gtest print only the case name rather than the struct's raw bytes.
void PrintTo(const CasoRobustez& c, std::ostream* os) { *os << c.nome; }

class Robustez : public ::testing::TestWithParam<CasoRobustez> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(iniciarGst(), Erro{}); }
};

TEST_P(Robustez, LeSoOQueEntende) {
  const auto leitura = lerRtcp(GetParam().pacote());
  EXPECT_EQ(leitura.relatorios, GetParam().relatorios);
  EXPECT_EQ(leitura.pedidosQuadroChave, GetParam().pedidos);
}

// Drops the last n bytes, so the length in a header now reaches past the end of the data.
std::vector<std::uint8_t> semFim(std::vector<std::uint8_t> v, std::size_t n) {
  v.resize(v.size() - n);
  return v;
}

// Keeps the low six bits of the first byte and sets the top two to 01, which is version 1. For
// example, 0x81 becomes 0x41.
std::vector<std::uint8_t> versao1(std::vector<std::uint8_t> v) {
  v[0] = static_cast<std::uint8_t>((v[0] & 0x3F) | 0x40);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Robustez,
    ::testing::Values(
        // Malformed: nothing at all is read.
        CasoRobustez{"vazio", [] { return std::vector<std::uint8_t>{}; }, {}},
        CasoRobustez{"um_byte", [] { return std::vector<std::uint8_t>{0x80}; }, {}},
        CasoRobustez{"lixo", [] { return std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}; }, {}},
        CasoRobustez{"comprimento_alem_do_fim", [] { return semFim(Compondo().rr(9, {kA}).bytes(), 4); }, {}},
        CasoRobustez{"composto_truncado_no_segundo",
                     [] { return semFim(Compondo().rr(9, {kA}).fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_PLI, 5).bytes(), 2); },
                     {}},
        CasoRobustez{"versao_1", [] { return versao1(Compondo().rr(9, {kA}).bytes()); }, {}},
        CasoRobustez{"cabecalho_sem_corpo", [] { return std::vector<std::uint8_t>{0x81, 201, 0x00, 0x07}; }, {}},
        // Valid, partly or wholly of no interest: what is understood is read, the rest skipped.
        CasoRobustez{"tipo_desconhecido_no_meio",
                     [] { return junto(junto(Compondo().rr(9, {kA}).bytes(), desconhecido(210)),
                                       Compondo().fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_PLI, 5).bytes()); },
                     {kA}, 1},
        CasoRobustez{"so_tipo_desconhecido", [] { return desconhecido(210); }, {}},
        CasoRobustez{"xr_e_app", [] { return junto(junto(desconhecido(GST_RTCP_TYPE_XR), desconhecido(GST_RTCP_TYPE_APP)),
                                                  Compondo().rr(9, {kB}).bytes()); },
                     {kB}},
        CasoRobustez{"rr_com_mais_blocos_que_o_comprimento",
                     [] {
                       // Here the bad count is confined to the RR packet, so only its blocks are
                       // lost and the PLI behind it still counts. In composto_truncado_no_segundo,
                       // by contrast, cutting the compound itself loses the valid RR as well.
                       auto v = Compondo().rr(9, {kA}).fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_PLI, 5).bytes();
                       v[0] = static_cast<std::uint8_t>(v[0] + 1);  // two blocks claimed, one present
                       return v;
                     },
                     {}, 1},
        CasoRobustez{"psfb_sem_ssrcs", [] { return std::vector<std::uint8_t>{0x81, 206, 0x00, 0x01, 0, 0, 0, 1}; }, {}},
        CasoRobustez{"rr_sem_blocos", [] { return Compondo().rr(9, {}).fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_FIR, 0).bytes(); },
                     {}, 1},
        CasoRobustez{"psfb_sli_rpsi_afb",
                     [] {
                       // SLI, RPSI and AFB are payload-specific feedback but not keyframe
                       // requests, so the count stays 0.
                       return Compondo()
                           .fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_SLI, 5)
                           .fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_RPSI, 5)
                           .fb(GST_RTCP_TYPE_PSFB, GST_RTCP_PSFB_TYPE_AFB, 5)
                           .bytes();
                     },
                     {}}),
    [](const auto& info) { return info.param.nome; });

}  // namespace
}  // namespace quorva
