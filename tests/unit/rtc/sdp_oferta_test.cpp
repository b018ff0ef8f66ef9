/*
 * Tests lerOferta and videoVp8. lerOferta parses offer text and refuses input that does not begin
 * with v=0 or has no media section. videoVp8 finds the first accepted video section that offers
 * VP8 at 90000 Hz and returns its position and payload type. Offers are assembled from a fixed
 * session header, a data-channel section and a video helper that takes the port, the format list
 * and the rtpmap lines. Each suite starts GStreamer before parsing.
 */
#include "rtc/sdp_oferta.h"

#include <gtest/gtest.h>

#include "rtc/gst_inicio.h"

namespace quorva {
namespace {

const char* const kCabecalho =
    "v=0\r\n"
    "o=- 4611731400430051336 2 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0 1\r\n";

const char* const kDados =
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=mid:1\r\n"
    "a=sctp-port:5000\r\n";

// Every section built here says a=mid:0. The position videoVp8 reports therefore comes from the
// section's order in the offer, not from its mid; in the case where video follows the data
// section, the expected value is 1.
std::string video(const std::string& porta, const std::string& formatos, const std::string& rtpmaps) {
  return "m=video " + porta + " UDP/TLS/RTP/SAVPF " + formatos +
         "\r\n"
         "c=IN IP4 0.0.0.0\r\n"
         "a=mid:0\r\n"
         "a=recvonly\r\n" +
         rtpmaps;
}

std::string oferta(const std::vector<std::string>& midias) {
  std::string s = kCabecalho;
  for (const auto& m : midias) s += m;
  return s;
}

struct CasoVideo {
  std::string nome;
  std::string sdp;
  std::optional<VideoOferta> esperado;
};

void PrintTo(const CasoVideo& c, std::ostream* os) { *os << c.nome; }

class VideoVp8 : public ::testing::TestWithParam<CasoVideo> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(iniciarGst(), Erro{}); }
};

TEST_P(VideoVp8, AchaASecaoEOPayload) {
  const auto msg = lerOferta(GetParam().sdp);
  ASSERT_TRUE(msg.ok()) << msg;
  const auto v = videoVp8(**msg);
  ASSERT_EQ(v.has_value(), GetParam().esperado.has_value());
  if (v) {
    EXPECT_EQ(v->linha, GetParam().esperado->linha);
    EXPECT_EQ(v->payload, GetParam().esperado->payload);
  }
}

// VP8 is the fifth of six formats, at payload 120. The expected payload must therefore be taken
// from the matching rtpmap, not from the first format listed.
const std::string kChrome = video("9", "96 97 102 103 120 121",
                                  "a=rtpmap:96 VP9/90000\r\n"
                                  "a=rtpmap:97 rtx/90000\r\n"
                                  "a=fmtp:97 apt=96\r\n"
                                  "a=rtpmap:102 H264/90000\r\n"
                                  "a=rtpmap:103 rtx/90000\r\n"
                                  "a=rtpmap:120 VP8/90000\r\n"
                                  "a=rtcp-fb:120 nack pli\r\n"
                                  "a=rtpmap:121 rtx/90000\r\n"
                                  "a=fmtp:121 apt=120\r\n");

INSTANTIATE_TEST_SUITE_P(
    Tabela, VideoVp8,
    ::testing::Values(
        CasoVideo{"VP8 entre outros codecs", oferta({kChrome, kDados}), VideoOferta{0, 120}},
        CasoVideo{"vídeo depois dos dados", oferta({kDados, video("9", "96", "a=rtpmap:96 VP8/90000\r\n")}),
                  VideoOferta{1, 96}},
        CasoVideo{"nome em minúsculas", oferta({video("9", "100", "a=rtpmap:100 vp8/90000\r\n")}), VideoOferta{0, 100}},
        CasoVideo{"seção recusada (porta 0)", oferta({video("0", "96", "a=rtpmap:96 VP8/90000\r\n"), kDados}),
                  std::nullopt},
        CasoVideo{"recusada e depois aceita",
                  oferta({video("0", "96", "a=rtpmap:96 VP8/90000\r\n"), video("9", "98", "a=rtpmap:98 VP8/90000\r\n")}),
                  VideoOferta{1, 98}},
        CasoVideo{"sem VP8", oferta({video("9", "102", "a=rtpmap:102 H264/90000\r\n"), kDados}), std::nullopt},
        CasoVideo{"VP8 em outro relógio", oferta({video("9", "96", "a=rtpmap:96 VP8/48000\r\n")}), std::nullopt},
        CasoVideo{"só dados", oferta({kDados}), std::nullopt},
        CasoVideo{"áudio com VP8 no nome não conta",
                  oferta({"m=audio 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n"}), std::nullopt}));

// Text that does not begin with v=0 fails with the first message, even when v=0 appears on a later
// line. A valid header with no m= line fails with the second.
TEST(LerOferta, RecusaTextoQueNaoESdp) {
  ASSERT_EQ(iniciarGst(), Erro{});
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"", "SDP inválido: não começa com v=0"},
      {"lixo", "SDP inválido: não começa com v=0"},
      {"o=- 1 1 IN IP4 0.0.0.0\r\nv=0\r\n", "SDP inválido: não começa com v=0"},
      {"v=0\r\n", "SDP inválido: nenhuma seção de mídia"},
      {kCabecalho, "SDP inválido: nenhuma seção de mídia"},
  };
  for (const auto& [texto, erro] : casos) {
    const auto msg = lerOferta(texto);
    ASSERT_FALSE(msg.ok()) << texto;
    EXPECT_EQ(msg.falha().texto, erro) << texto;
  }
  // An offer with only a data section parses; lerOferta does not require video.
  EXPECT_TRUE(lerOferta(oferta({kDados})).ok());
}

}  // namespace
}  // namespace quorva
