/*
 * Tests ofertaNosLimites on offer messages built by com(). Each case moves one field onto or just
 * past a bound from limites_entrada.h and expects the matching verdict. The Sid may be empty or up
 * to kTamanhoMaximoSid bytes of printable ASCII, including space and punctuation; tab, NUL, DEL
 * and non-ASCII bytes are refused. The technician name may be up to kTamanhoMaximoNome bytes. The
 * SDP is limited in total bytes, in m= media sections and in candidate lines.
 */
#include "signal/forma_oferta.h"

#include <gtest/gtest.h>

#include <string>

#include "signal/limites_entrada.h"

namespace quorva {
namespace {

std::string linhas(const std::string& linha, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += linha;
  return s;
}

const std::string kCabecalho = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
const std::string kCandidato = "a=candidate:1 1 udp 2122260223 10.0.0.1 50000 typ host\r\n";
const std::string kSecao = "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n";

// Pads the header with 'x' to exactly n bytes. n must not be below the header size.
std::string sdpDeTamanho(std::size_t n) { return kCabecalho + std::string(n - kCabecalho.size(), 'x'); }

struct CasoForma {
  const char* nome;
  Msg oferta;
  bool aceita;
};
// Makes gtest print only the case name, so a failure on the 1 MiB Sid does not dump its bytes.
void PrintTo(const CasoForma& c, std::ostream* os) { *os << c.nome; }

// The message type, the second field, the timestamp of 1 and the password are fixed. Only the Sid,
// the name and the SDP vary between cases.
Msg com(std::string sid, std::string nome = "tec", std::string sdp = kCabecalho) {
  return Msg{"offer", "v", std::move(sid), 1, std::move(sdp), std::move(nome), "pw"};
}

class FormaOferta : public ::testing::TestWithParam<CasoForma> {};

// Only the boolean verdict is compared; which bound failed cannot be seen here.
TEST_P(FormaOferta, Limites) { EXPECT_EQ(ofertaNosLimites(GetParam().oferta), GetParam().aceita); }

// CandidatosDemais spreads kMaximoCandidatos/2 and kMaximoCandidatos/2 + 1 candidate lines over
// two m= sections with bare "\n" endings. With a limit of 10 that is 5 + 6 = 11: each section
// alone is under the limit, yet the offer must be refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, FormaOferta,
    ::testing::Values(
        CasoForma{"SidHex", com("0123456789abcdef0123456789abcdef"), true},
        CasoForma{"SidUuid", com("7f3a9c21-0b4e-4c1a-9d2e-5f6a7b8c9d0e"), true},
        CasoForma{"SidBase64", com("q+/Zx09aB1c=_-~ !\"#$%&'()*,.:;<>?@[\\]^`{|}"), true},
        CasoForma{"SidVazio", com(""), true},
        CasoForma{"Sid128", com(std::string(kTamanhoMaximoSid, 'a')), true},
        CasoForma{"Sid129", com(std::string(kTamanhoMaximoSid + 1, 'a')), false},
        CasoForma{"SidUmMiB", com(std::string(1 << 20, 'a')), false},
        CasoForma{"SidAcentuado", com("sessão"), false},
        CasoForma{"SidTab", com("a\tb"), false},
        CasoForma{"SidNulo", com(std::string("a\0b", 3)), false},
        CasoForma{"SidDel", com("a\x7f"), false},
        CasoForma{"Nome256", com("s", std::string(kTamanhoMaximoNome, 'n')), true},
        CasoForma{"Nome257", com("s", std::string(kTamanhoMaximoNome + 1, 'n')), false},
        CasoForma{"SdpNoLimite", com("s", "tec", sdpDeTamanho(kTamanhoMaximoSdp)), true},
        CasoForma{"SdpUmByteAMais", com("s", "tec", sdpDeTamanho(kTamanhoMaximoSdp + 1)), false},
        CasoForma{"SecoesNoLimite", com("s", "tec", kCabecalho + linhas(kSecao, kMaximoSecoesMidia)), true},
        CasoForma{"SecoesDemais", com("s", "tec", kCabecalho + linhas(kSecao, kMaximoSecoesMidia + 1)), false},
        // Counted in the whole SDP, with or without "\r".
        CasoForma{"CandidatosNoLimite", com("s", "tec", kCabecalho + linhas(kCandidato, kMaximoCandidatos)), true},
        CasoForma{"CandidatosDemais",
                  com("s", "tec", kCabecalho + "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n" +
                                      linhas(kCandidato, kMaximoCandidatos / 2) + "m=video 9 UDP/TLS/RTP/SAVPF 96\n" +
                                      linhas("a=candidate:2 1 tcp 1 10.0.0.2 9 typ host\n", kMaximoCandidatos / 2 + 1)),
                  false}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
