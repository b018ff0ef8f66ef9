/*
 * Exercises TrilhaVideo, one video track whose packets go to every connection that added it, end
 * to end between a test console and an agent negotiating over WebRTC. The tests check the answer
 * SDP written for the track, and that each connection receives packets under its own payload type
 * and SSRC. Offers without usable VP8 are answered without the track while the data channels still
 * work. The track can be added only between applying the offer and creating the answer. Receiver
 * reports and keyframe requests from the console reach the agent's callbacks.
 */
#include "rtc/trilha_video.h"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <thread>

#include "support/rtc/console_webrtc.h"
#include "support/rtc/lado_agente.h"
#include "support/rtc/negociacao.h"
#include "support/rtc/rtp_vp8_teste.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::ConsoleWebrtc;
using teste::LadoAgente;

// Feeds the track with the packets of test frames at 15 per second until stopped, as the encoder's
// reader does.
class Alimentador {
 public:
  // quadros_ is declared before t_, so it is filled before the thread starts reading it. The
  // jthread's destructor requests stop and joins, so feeding ends before a trilha declared earlier
  // is destroyed.
  explicit Alimentador(TrilhaVideo& trilha)
      : quadros_(teste::quadrosVp8(45)), t_([this, &trilha](std::stop_token parar) {
          teste::EmpacotadorTeste empacotador;
          for (std::size_t i = 0; !parar.stop_requested(); ++i) {
            const auto captura = std::chrono::steady_clock::now();
            // The 45 frames are cycled modulo their count, and each frame's packets are stamped
            // with the time they were built.
            trilha.enviarPacotes(empacotador.empacotar(quadros_[i % quadros_.size()], captura), captura);
            // A 66 ms pause gives about 15 frames per second.
            std::this_thread::sleep_for(66ms);
          }
        }) {}

 private:
  std::vector<std::vector<std::uint8_t>> quadros_;
  std::jthread t_;
};

// Every line of the SDP that starts with `inicio`.
std::vector<std::string> linhasCom(const std::string& sdp, const std::string& inicio) {
  std::vector<std::string> linhas;
  // A match counts only at the start of a line, that is position 0 or just after '\n'. The line
  // runs up to the first CR or LF, and the search resumes one past each hit so that every
  // occurrence is examined.
  for (auto p = sdp.find(inicio); p != std::string::npos; p = sdp.find(inicio, p + 1)) {
    if (p == 0 || sdp[p - 1] == '\n') linhas.push_back(sdp.substr(p, sdp.find_first_of("\r\n", p) - p));
  }
  return linhas;
}

// The SSRC the answer announces for the track; 0 when its a=ssrc lines disagree or are missing.
std::uint32_t ssrcDaResposta(const std::string& sdp) {
  std::uint32_t ssrc = 0;
  for (const auto& l : linhasCom(sdp, "a=ssrc:")) {
    // substr(7) skips "a=ssrc:", and stoul stops at the first non-digit. For example, "a=ssrc:1234
    // msid:x" gives 1234.
    const auto este = static_cast<std::uint32_t>(std::stoul(l.substr(7)));
    // Because 0 stands for "none seen yet", an answer that announced SSRC 0 would read as missing.
    if (ssrc != 0 && este != ssrc) return 0;
    ssrc = este;
  }
  return ssrc;
}

struct CasoResposta {
  int payload;
  bool rtcpFbNaOferta;
};

void PrintTo(const CasoResposta& c, std::ostream* os) { *os << "pt " << c.payload << (c.rtcpFbNaOferta ? " com" : " sem") << " rtcp-fb"; }

class RespostaDaTrilha : public ::testing::TestWithParam<CasoResposta> {};

TEST_P(RespostaDaTrilha, NomeiaATrilhaPedeQuadrosChaveEOConsoleDecodificaComOPayloadDaOferta) {
  const auto [payload, rtcpFb] = GetParam();
  TrilhaVideo trilha;
  ConsoleWebrtc console({.video = true, .payloadVideo = payload, .rtcpFbVideo = rtcpFb});
  LadoAgente agente;
  const auto n = teste::negociar(console, *agente.pc, &trilha);
  ASSERT_TRUE(n.ok()) << n;
  const std::string& sdp = n->resposta;
  const std::string pt = std::to_string(payload);
  // The answer keeps only the offered VP8 payload and drops every other format.
  EXPECT_EQ(linhasCom(sdp, "m=video"), std::vector<std::string>{"m=video 9 UDP/TLS/RTP/SAVPF " + pt}) << sdp;
  EXPECT_EQ(linhasCom(sdp, "a=rtpmap:"), std::vector<std::string>{"a=rtpmap:" + pt + " VP8/90000"}) << sdp;
  EXPECT_EQ(linhasCom(sdp, "a=sendonly").size(), 1u) << sdp;
  EXPECT_EQ(linhasCom(sdp, "a=msid:"), std::vector<std::string>{"a=msid:radiruzizo video"}) << sdp;
  const std::uint32_t ssrc = ssrcDaResposta(sdp);
  ASSERT_NE(ssrc, 0u) << sdp;
  EXPECT_EQ(linhasCom(sdp, "a=ssrc:" + std::to_string(ssrc) + " msid:"),
            std::vector<std::string>{"a=ssrc:" + std::to_string(ssrc) + " msid:radiruzizo video"})
      << sdp;
  const auto fb = linhasCom(sdp, "a=rtcp-fb:");
  // nack pli and ccm fir are required even in the case whose offer carried no rtcp-fb lines.
  for (const std::string& esperada : {"a=rtcp-fb:" + pt + " nack pli", "a=rtcp-fb:" + pt + " ccm fir"}) {
    EXPECT_NE(std::find(fb.begin(), fb.end(), esperada), fb.end()) << esperada << "\n" << sdp;
  }
  // conexoes counts the connections currently carrying the track.
  EXPECT_EQ(trilha.conexoes(), 1u);

  const Alimentador alimentador(trilha);
  EXPECT_TRUE(console.aguardarQuadros(10));
  // The packets arrive under this connection's own payload type and SSRC, not the placeholders.
  EXPECT_EQ(console.ultimoRtp(), (ConsoleWebrtc::Rtp{payload, ssrc}));
}

INSTANTIATE_TEST_SUITE_P(Tabela, RespostaDaTrilha,
                         ::testing::Values(CasoResposta{96, true}, CasoResposta{120, false}));

TEST(TrilhaVideo, DuasConexoesCompartilhamAMesmaTrilhaCadaUmaComSeuPayloadESsrc) {
  TrilhaVideo trilha;
  ConsoleWebrtc c1({.video = true, .payloadVideo = 96});
  ConsoleWebrtc c2({.video = true, .payloadVideo = 101});
  LadoAgente a1;
  LadoAgente a2;
  const auto n1 = teste::negociar(c1, *a1.pc, &trilha);
  const auto n2 = teste::negociar(c2, *a2.pc, &trilha);
  ASSERT_TRUE(n1.ok()) << n1;
  ASSERT_TRUE(n2.ok()) << n2;
  EXPECT_EQ(trilha.conexoes(), 2u);
  const std::uint32_t s1 = ssrcDaResposta(n1->resposta);
  const std::uint32_t s2 = ssrcDaResposta(n2->resposta);
  // Connections sharing the track still get distinct SSRCs.
  EXPECT_NE(s1, s2);

  const Alimentador alimentador(trilha);
  EXPECT_TRUE(c1.aguardarQuadros(10));
  EXPECT_TRUE(c2.aguardarQuadros(10));
  EXPECT_EQ(c1.ultimoRtp(), (ConsoleWebrtc::Rtp{96, s1}));
  EXPECT_EQ(c2.ultimoRtp(), (ConsoleWebrtc::Rtp{101, s2}));
  a1.pc->fechar();
  // Closing a connection takes it off the track right away.
  EXPECT_EQ(trilha.conexoes(), 1u);
  // The other connection keeps receiving.
  EXPECT_TRUE(c2.aguardarQuadros(30));
}

struct CasoSemVideo {
  std::string nome;
  ConsoleWebrtc::Opcoes opcoes;
  std::function<void(std::string&)> alterarOferta;
};

void PrintTo(const CasoSemVideo& c, std::ostream* os) { *os << c.nome; }

class OfertaSemVideoServivel : public ::testing::TestWithParam<CasoSemVideo> {};

TEST_P(OfertaSemVideoServivel, RespondidaSemATrilhaEOsCanaisFuncionam) {
  TrilhaVideo trilha;
  ConsoleWebrtc console(GetParam().opcoes);
  LadoAgente agente;
  // With eco set, the agent sends back what arrives on the data channel; the ping check below
  // relies on this.
  agente.eco = true;
  std::string oferta = console.criarOferta();
  if (GetParam().alterarOferta) GetParam().alterarOferta(oferta);
  ASSERT_EQ(agente.pc->aplicarOferta(oferta), Erro{});
  // adicionarTrilha refuses, but the offer stays applied and the answer is still created below.
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{"a oferta não tem vídeo VP8"});
  ASSERT_EQ(agente.pc->criarResposta(), Erro{});
  agente.pc->aguardarCandidatos(3s);
  const auto resposta = agente.pc->descricaoLocal();
  ASSERT_TRUE(resposta.ok()) << resposta;
  // Nothing is sent: no sending section, no source announced.
  EXPECT_EQ(resposta->find("a=sendonly"), std::string::npos) << *resposta;
  EXPECT_EQ(resposta->find("a=ssrc:"), std::string::npos) << *resposta;
  ASSERT_EQ(console.aplicarResposta(*resposta), "");
  EXPECT_EQ(trilha.conexoes(), 0u);

  ASSERT_TRUE(console.aguardarAberto("c"));
  console.enviarTexto("c", "ping");
  const auto eco = console.aguardarMensagens("c", 1);
  ASSERT_EQ(eco.size(), 1u);
  EXPECT_EQ(std::get<std::string>(eco.front()), "ping");
  // Packets pushed with nobody carrying the track go nowhere.
  const auto captura = std::chrono::steady_clock::now();
  teste::EmpacotadorTeste empacotador;
  trilha.enviarPacotes(empacotador.empacotar(teste::quadrosVp8(1).front(), captura), captura);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, OfertaSemVideoServivel,
    ::testing::Values(CasoSemVideo{"sem_video", {}, {}},
                      CasoSemVideo{"so_h264", {.video = true, .codecVideo = "H264"}, {}},
                      CasoSemVideo{"rtpmap_malformado", {.video = true},
                                   [](std::string& sdp) {
                                     // A fatal ASSERT here only leaves the lambda, but the failure
                                     // is still recorded. Replacing the clock rate makes the VP8
                                     // rtpmap unreadable.
                                     const auto p = sdp.find("VP8/90000");
                                     ASSERT_NE(p, std::string::npos);
                                     sdp.replace(p, 9, "VP8/x");
                                   }}),
    [](const auto& info) { return info.param.nome; });

TEST(TrilhaVideo, SoEntraEntreAOfertaEAResposta) {
  TrilhaVideo trilha;
  ConsoleWebrtc console({.video = true});
  LadoAgente agente;
  const std::string passo = "a trilha entra depois da oferta e antes da resposta";
  // Adding the track before the offer and after the answer both fail with the same message. A
  // second add in between is refused, so the track is counted once.
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{passo});
  ASSERT_EQ(agente.pc->aplicarOferta(console.criarOferta()), Erro{});
  ASSERT_EQ(agente.pc->adicionarTrilha(trilha), Erro{});
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{"a trilha já foi adicionada"});
  ASSERT_EQ(agente.pc->criarResposta(), Erro{});
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{passo});
  EXPECT_EQ(trilha.conexoes(), 1u);
}

TEST(TrilhaVideo, RelatoriosComLsrEPedidosDeQuadroChaveChegam) {
  // Declared before the agent: its callbacks write here until it is closed.
  std::vector<std::pair<RelatorioRecepcao, std::chrono::system_clock::time_point>> relatorios;
  int pedidos = 0;
  TrilhaVideo trilha;
  ConsoleWebrtc console({.video = true});
  LadoAgente agente;
  agente.pc->aoRelatorio([&](const RelatorioRecepcao& r, std::chrono::system_clock::time_point chegada) {
    // relatorios and pedidos are changed only through agente.anotar, and they are read under
    // agente.mu or inside agente.aguardar.
    agente.anotar([&] { relatorios.emplace_back(r, chegada); });
  });
  agente.pc->aoPedidoQuadroChave([&] { agente.anotar([&] { ++pedidos; }); });
  // Every report's arrival time must fall between this instant and the moment it is checked.
  const auto inicio = std::chrono::system_clock::now();
  const auto n = teste::negociar(console, *agente.pc, &trilha);
  ASSERT_TRUE(n.ok()) << n;
  const std::uint32_t ssrc = ssrcDaResposta(n->resposta);

  const Alimentador alimentador(trilha);
  ASSERT_TRUE(console.aguardarQuadros(5));
  // The console's receiver reports describe the agent's stream, and once the agent's sender
  // reports reached it they carry LSR/DLSR: the round-trip time can be computed.
  const auto comLsr = [&] {
    return std::any_of(relatorios.begin(), relatorios.end(), [](const auto& r) { return r.first.lsr != 0; });
  };
  // A nonzero LSR appears only after one of the agent's sender reports has reached the console, so
  // this waits up to 30 s for one.
  ASSERT_TRUE(agente.aguardar(comLsr, 30s));
  {
    std::lock_guard l(agente.mu);
    for (const auto& [r, chegada] : relatorios) {
      EXPECT_EQ(r.ssrc, ssrc);
      EXPECT_GT(r.maiorSequencia, 0u);
      EXPECT_GE(chegada, inicio);
      EXPECT_LE(chegada, std::chrono::system_clock::now());
    }
  }
  // Those sender reports map the agent's clock to the RTP time of the packets as they arrive: the
  // best of them is off by no more than a report's transit (a wrong mapping is off by the time
  // the pipeline has been running, and more with each report).
  auto desvios = console.desviosRelatoriosEmissor();
  ASSERT_FALSE(desvios.empty());
  // A deviation can be of either sign, so magnitudes are compared and the smallest must be under
  // 200 ms.
  for (auto& d : desvios) d = std::chrono::abs(d);
  EXPECT_LT(*std::min_element(desvios.begin(), desvios.end()), 200ms) << ::testing::PrintToString(desvios);
  // A request from the console must reach aoPedidoQuadroChave within 20 s.
  console.pedirQuadroChave();
  EXPECT_TRUE(agente.aguardar([&] { return pedidos > 0; }, 20s));
}

}  // namespace
}  // namespace quorva
