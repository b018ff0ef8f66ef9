#include "rtc/trilha_video.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "support/rtc/lado_agente.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/negociacao.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::ConsoleWebrtc;
using teste::LadoAgente;

// Feeds the track with test frames at 15 per second until stopped, as the encoder's reader does.
class Alimentador {
 public:
  explicit Alimentador(TrilhaVideo& trilha)
      : quadros_(teste::quadrosVp8(45)), t_([this, &trilha](std::stop_token parar) {
          for (std::size_t i = 0; !parar.stop_requested(); ++i) {
            trilha.enviarQuadro(quadros_[i % quadros_.size()], std::chrono::steady_clock::now());
            std::this_thread::sleep_for(66ms);
          }
        }) {}

 private:
  std::vector<std::vector<std::uint8_t>> quadros_;
  std::jthread t_;
};

std::string linhaCom(const std::string& sdp, const std::string& inicio) {
  const auto p = sdp.find(inicio);
  if (p == std::string::npos) return {};
  return sdp.substr(p, sdp.find_first_of("\r\n", p) - p);
}

TEST(TrilhaVideo, RespostaEnviaVp8ComOPayloadDaOfertaEOConsoleDecodifica) {
  for (const int payload : {96, 120}) {
    SCOPED_TRACE(payload);
    TrilhaVideo trilha;
    ConsoleWebrtc console({.video = true, .payloadVideo = payload});
    LadoAgente agente;
    const auto n = teste::negociar(console, *agente.pc, &trilha);
    ASSERT_TRUE(n.ok()) << n;
    const std::string& sdp = n->resposta;
    const std::string vp8 = "a=rtpmap:" + std::to_string(payload) + " VP8/90000";
    EXPECT_NE(sdp.find("m=video 9 UDP/TLS/RTP/SAVPF " + std::to_string(payload)), std::string::npos) << sdp;
    EXPECT_NE(sdp.find(vp8), std::string::npos) << sdp;
    EXPECT_NE(sdp.find("a=sendonly"), std::string::npos) << sdp;
    // "a=ssrc:<number> msid:radiruzizo <track>"
    const std::string ssrc = linhaCom(sdp, "a=ssrc:");
    const auto espaco = ssrc.find(' ');
    ASSERT_NE(espaco, std::string::npos) << sdp;
    EXPECT_EQ(ssrc.find_first_not_of("0123456789", 7), espaco) << ssrc;
    EXPECT_EQ(ssrc.substr(espaco, 17), " msid:radiruzizo ") << ssrc;
    EXPECT_EQ(trilha.conexoes(), 1u);

    const Alimentador alimentador(trilha);
    EXPECT_TRUE(console.aguardarQuadros(10));
  }
}

TEST(TrilhaVideo, DuasConexoesCompartilhamAMesmaTrilha) {
  TrilhaVideo trilha;
  ConsoleWebrtc c1({.video = true});
  ConsoleWebrtc c2({.video = true});
  LadoAgente a1;
  LadoAgente a2;
  ASSERT_TRUE(teste::negociar(c1, *a1.pc, &trilha).ok());
  ASSERT_TRUE(teste::negociar(c2, *a2.pc, &trilha).ok());
  EXPECT_EQ(trilha.conexoes(), 2u);

  const Alimentador alimentador(trilha);
  EXPECT_TRUE(c1.aguardarQuadros(10));
  EXPECT_TRUE(c2.aguardarQuadros(10));
  a1.pc->fechar();
  EXPECT_EQ(trilha.conexoes(), 1u);
  // The other connection keeps receiving.
  EXPECT_TRUE(c2.aguardarQuadros(30));
}

TEST(TrilhaVideo, OfertaSemVideoFicaSemTrilha) {
  TrilhaVideo trilha;
  ConsoleWebrtc console({});
  LadoAgente agente;
  ASSERT_EQ(agente.pc->aplicarOferta(console.criarOferta()), Erro{});
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{"a oferta não tem vídeo VP8"});
  ASSERT_EQ(agente.pc->criarResposta(), Erro{});
  EXPECT_EQ(trilha.conexoes(), 0u);
  const auto resposta = agente.pc->descricaoLocal();
  ASSERT_TRUE(resposta.ok());
  EXPECT_EQ(resposta->find("m=video"), std::string::npos);
  // Frames pushed with nobody carrying the track go nowhere.
  trilha.enviarQuadro(teste::quadrosVp8(1).front(), std::chrono::steady_clock::now());
}

TEST(TrilhaVideo, SoEntraEntreAOfertaEAResposta) {
  TrilhaVideo trilha;
  ConsoleWebrtc console({.video = true});
  LadoAgente agente;
  const std::string passo = "a trilha entra depois da oferta e antes da resposta";
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{passo});
  ASSERT_EQ(agente.pc->aplicarOferta(console.criarOferta()), Erro{});
  ASSERT_EQ(agente.pc->adicionarTrilha(trilha), Erro{});
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{"a trilha já foi adicionada"});
  ASSERT_EQ(agente.pc->criarResposta(), Erro{});
  EXPECT_EQ(agente.pc->adicionarTrilha(trilha), Falha{passo});
  EXPECT_EQ(trilha.conexoes(), 1u);
}

TEST(TrilhaVideo, RelatoriosDeRecepcaoEPedidosDeQuadroChaveChegam) {
  // Declared before the agent: its callbacks write here until it is closed.
  std::vector<std::pair<RelatorioRecepcao, std::chrono::system_clock::time_point>> relatorios;
  int pedidos = 0;
  TrilhaVideo trilha;
  ConsoleWebrtc console({.video = true});
  LadoAgente agente;
  agente.pc->aoRelatorio([&](const RelatorioRecepcao& r, std::chrono::system_clock::time_point chegada) {
    agente.anotar([&] { relatorios.emplace_back(r, chegada); });
  });
  agente.pc->aoPedidoQuadroChave([&] { agente.anotar([&] { ++pedidos; }); });
  const auto inicio = std::chrono::system_clock::now();
  const auto n = teste::negociar(console, *agente.pc, &trilha);
  ASSERT_TRUE(n.ok()) << n;
  const std::string ssrc = linhaCom(n->resposta, "a=ssrc:").substr(7);

  const Alimentador alimentador(trilha);
  ASSERT_TRUE(console.aguardarQuadros(5));
  // The console's receiver reports describe the agent's stream.
  ASSERT_TRUE(agente.aguardar([&] { return !relatorios.empty(); }, 20s));
  {
    std::lock_guard l(agente.mu);
    const auto& [r, chegada] = relatorios.front();
    EXPECT_EQ(std::to_string(r.ssrc), ssrc.substr(0, ssrc.find(' ')));
    EXPECT_GT(r.maiorSequencia, 0u);
    EXPECT_GE(chegada, inicio);
    EXPECT_LE(chegada, std::chrono::system_clock::now());
  }
  console.pedirQuadroChave();
  EXPECT_TRUE(agente.aguardar([&] { return pedidos > 0; }, 20s));
}

}  // namespace
}  // namespace quorva
