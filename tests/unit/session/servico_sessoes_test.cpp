// Sessions over real WebRTC connections with a console made of a raw webrtcbin.
#include "session/servico_sessoes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "core/config.h"
#include "core/senha.h"
#include "support/arquivos.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/rtc/console_webrtc.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Mensagem = teste::ConsoleWebrtc::Mensagem;

constexpr char kId[] = "0123456789abcdef";

class ServicoSessoesTeste : public ::testing::Test {
 protected:
  ServicoSessoesTeste() {
    Config c{kId, "chave", "PC1", hashPW(kId, "Senha-Antiga1")};
    EXPECT_FALSE(gravarConfig(ambiente.pasta, c, falsa.protecao));
    estado.definirConfig(c);
    estado.definirSenhaEmVigor(c.PW);
  }

  // Records the answer as the agent would have sealed and published it.
  EnviarResposta responder() {
    return [this](const std::string& sdp) -> Erro {
      std::lock_guard lk(mu);
      respostas.push_back(sdp);
      cv.notify_all();
      return falhaPublicar;
    };
  }

  // Offer from the console, answer from the agent through handleOffer, channels open.
  void conectar(teste::ConsoleWebrtc& console, const std::string& sid = "sid-1") {
    servico.handleOffer(OfertaAceita{sid, console.criarOferta()}, responder());
    std::string resposta;
    {
      std::lock_guard lk(mu);
      ASSERT_FALSE(respostas.empty());
      resposta = respostas.back();
    }
    EXPECT_NE(resposta.find("a=candidate:"), std::string::npos);
    ASSERT_EQ(console.aplicarResposta(resposta), "");
    ASSERT_TRUE(console.aguardarAberto("c"));
    ASSERT_TRUE(console.aguardarAberto("tela"));
  }

  // The next message on "c" after the `vistas` already seen, skipping the periodic "st" notices.
  static json proxima(teste::ConsoleWebrtc& console, std::size_t& vistas, std::chrono::milliseconds limite = 10s) {
    for (;;) {
      auto todas = console.aguardarMensagens("c", vistas + 1, limite);
      if (todas.size() <= vistas) return json{};
      json m = json::parse(std::get<std::string>(todas[vistas++]));
      if (m["t"] != "st") return m;
    }
  }

  bool esperarHistorico(std::size_t n, std::chrono::milliseconds limite = 10s) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, limite, [&] { return historico.size() >= n; });
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  ValoresIniciais valores{falsa.sistema};
  EstadoAgente estado;
  std::mutex mu;
  std::condition_variable cv;
  AmbienteSessoes ambiente{falsa.plataforma, valores, falsa.sistema.exe.parent_path(), {}, estado,
                           [this](std::string_view evento) {
                             std::lock_guard lk(mu);
                             historico.emplace_back(evento);
                             cv.notify_all();
                           }};
  std::vector<std::string> respostas;
  std::vector<std::string> historico;
  Erro falhaPublicar;
  ServicoSessoes servico{ambiente};
};

TEST_F(ServicoSessoesTeste, SessaoCompletaInfoSenhaEFim) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  auto info = proxima(console, vistas);
  for (const char* chave : {"t", "os", "ver", "host", "mons", "cur", "blk", "video", "pol"}) {
    EXPECT_TRUE(info.contains(chave)) << chave << " " << info;
  }
  EXPECT_EQ(info["t"], "info");
  EXPECT_EQ(info["ver"], "1.8.8");
  EXPECT_EQ(info["video"], false);
  EXPECT_EQ(info["blk"], false);
  ASSERT_TRUE(esperarHistorico(1));
  EXPECT_EQ(historico[0], "suporte conectou");
  EXPECT_EQ(servico.contarAbertas(), 1);

  // Wrong current password: refused after a second, nothing changes.
  const auto t0 = std::chrono::steady_clock::now();
  console.enviarTexto("c", R"({"t":"setpw","r":5,"cur":"errada","nova":"Senha-Nova1"})");
  auto er = proxima(console, vistas);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(er, json::parse(R"({"t":"er","r":5,"e":"a senha atual não confere"})"));
  console.enviarTexto("c", R"({"t":"setpw","r":7,"cur":"Senha-Antiga1","nova":"Senha-Nova1"})");
  auto sp = proxima(console, vistas);
  EXPECT_EQ(sp, json::parse(R"({"t":"sp","r":7,"ok":true})"));
  EXPECT_TRUE(estado.confereSenha(kId, "Senha-Nova1"));
  EXPECT_EQ(json::parse(teste::lerArquivo(ambiente.pasta / "config.json"))["pw"], hashPW(kId, "Senha-Nova1"));
  ASSERT_TRUE(esperarHistorico(2));
  EXPECT_EQ(historico[1], "senha de acesso alterada");

  // The screen channel closing ends the whole session.
  console.fecharCanal("tela");
  EXPECT_TRUE(console.aguardarFechado("c"));
  ASSERT_TRUE(esperarHistorico(3));
  EXPECT_EQ(historico[2], "suporte desconectou");
  EXPECT_EQ(servico.contarAbertas(), 0);
}

TEST_F(ServicoSessoesTeste, PedidosInvalidosOuDesconhecidosNaoTemResposta) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  for (const char* ruim : {"isto não é json", R"({"t":"ls","r":-1})", R"({"t":"desconhecido","r":3})",
                           R"({"t":"hello","r":1.5})"}) {
    console.enviarTexto("c", ruim);
  }
  // "hello" answers with info: everything before it got nothing.
  console.enviarTexto("c", R"({"t":"mon","i":-1,"pasta":true})");
  auto depois = proxima(console, vistas);
  EXPECT_EQ(depois["t"], "info");
  EXPECT_EQ(depois["cur"], -1);
  EXPECT_EQ(servico.tela().monitorAtual.load(), -1);
}

TEST_F(ServicoSessoesTeste, ModoEQualidade) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  auto sessao = [&] {
    std::lock_guard lk(servico.registro().muSessoes);
    return *servico.registro().sessoes.begin();
  }();
  // Inline requests are served in arrival order: once the info of the "hello" sent after a request
  // arrives, that request has been served.
  auto servir = [&](const char* pedido) {
    console.enviarTexto("c", pedido);
    console.enviarTexto("c", R"({"t":"hello"})");
    EXPECT_EQ(proxima(console, vistas)["t"], "info");
  };
  struct Caso {
    const char* pedido;
    int modoQualidade;
  };
  for (const Caso& c : {Caso{R"({"t":"q","a":"m"})", 2}, Caso{R"({"t":"q","a":"r"})", 1},
                        Caso{R"({"t":"q","a":"mm"})", 0}, Caso{R"({"t":"q","a":"m"})", 2}, Caso{R"({"t":"q"})", 0}}) {
    servir(c.pedido);
    EXPECT_EQ(servico.tela().modoQualidade.load(), c.modoQualidade) << c.pedido;
  }
  servir(R"({"t":"mode","a":"","m":"video"})");
  EXPECT_TRUE(sessao->vmode.load());
  servir(R"({"t":"mode","a":"jpeg","m":"video"})");
  EXPECT_FALSE(sessao->vmode.load());
  std::lock_guard lk(servico.registro().muSessoes);
  EXPECT_TRUE(servico.registro().forcarQuadro);
}

TEST_F(ServicoSessoesTeste, ChamarAtencaoConfirmaDepoisDoOk) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  console.enviarTexto("c", R"({"t":"callc"})");
  auto ack = proxima(console, vistas);
  EXPECT_EQ(ack, json::parse(R"({"t":"ack"})"));
  std::lock_guard lk(falsa.caixa.mu);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].first, "RadiruZizo Access");
  EXPECT_EQ(falsa.caixa.mostradas[0].second,
            "O suporte da Quorva precisa da sua atenção.\n\nClique em OK para avisar que você viu.");
}

TEST_F(ServicoSessoesTeste, SdpMalFormadoFechaSemResposta) {
  servico.handleOffer(OfertaAceita{"s", "isto não é sdp"}, responder());
  std::lock_guard lk(mu);
  EXPECT_TRUE(respostas.empty());
  EXPECT_EQ(servico.contarAbertas(), 0);
}

TEST_F(ServicoSessoesTeste, DuasSessoesUmaSaiAOutraFica) {
  teste::ConsoleWebrtc a({});
  teste::ConsoleWebrtc b({});
  conectar(a, "sid-a");
  conectar(b, "sid-b");
  std::size_t vistasA = 0;
  std::size_t vistasB = 0;
  proxima(a, vistasA);
  proxima(b, vistasB);
  EXPECT_EQ(servico.contarAbertas(), 2);
  a.fecharCanal("tela");
  EXPECT_TRUE(a.aguardarFechado("c"));
  ASSERT_TRUE(esperarHistorico(3));
  EXPECT_EQ(servico.contarAbertas(), 1);
  b.enviarTexto("c", R"({"t":"hello"})");
  EXPECT_EQ(proxima(b, vistasB)["t"], "info");
}

// However the technician leaves, the session ends, the history records it as ever, and the agent
// log says once why.
struct Saida {
  const char* nome;
  std::function<void(teste::ConsoleWebrtc&)> sair;
  const char* linha;
  std::chrono::milliseconds prazo;
  friend void PrintTo(const Saida& s, std::ostream* os) { *os << s.nome; }
};

class SaidaDoSuporte : public ServicoSessoesTeste, public ::testing::WithParamInterface<Saida> {};

TEST_P(SaidaDoSuporte, EncerraASessaoEDizPorQue) {
  teste::CapturaLog log;
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  ASSERT_TRUE(esperarHistorico(1));
  const auto inicio = std::chrono::steady_clock::now();
  GetParam().sair(console);
  ASSERT_TRUE(log.esperarTexto(GetParam().linha, GetParam().prazo));
  std::cout << "[ medido   ] " << GetParam().nome << " até \"" << GetParam().linha << "\": "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count()
            << " ms\n";
  ASSERT_TRUE(esperarHistorico(2));
  EXPECT_EQ(historico[1], "suporte desconectou");
  EXPECT_EQ(servico.contarAbertas(), 0);
  std::lock_guard lk(servico.registro().muSessoes);
  EXPECT_TRUE(servico.registro().sessoes.empty());
  int saidas = 0;
  for (const auto& t : log.textos()) {
    if (t.starts_with("suporte saiu:")) ++saidas;
    EXPECT_FALSE(t.starts_with("rtc: erro no pipeline")) << t;
  }
  EXPECT_EQ(saidas, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, SaidaDoSuporte,
    ::testing::Values(
        Saida{"fechaOCanalDeTela", [](teste::ConsoleWebrtc& c) { c.fecharCanal("tela"); },
              "suporte saiu: canal fechado", 5s},
        Saida{"fechaAConexao", [](teste::ConsoleWebrtc& c) { c.despedir({}); },
              "suporte saiu: conexão encerrada pelo console", 3s},
        // The statistics sent every 2 seconds go unanswered.
        Saida{"some", [](teste::ConsoleWebrtc& c) { c.parar(); }, "suporte saiu: conexão falhou", 20s}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ServicoSessoesTeste, FalhaAoPublicarFechaASessao) {
  falhaPublicar = falhou("nenhum broker conectado");
  teste::ConsoleWebrtc console({});
  servico.handleOffer(OfertaAceita{"s", console.criarOferta()}, responder());
  EXPECT_EQ(servico.contarAbertas(), 0);
  std::lock_guard lk(servico.registro().muSessoes);
  EXPECT_TRUE(servico.registro().sessoes.empty());
}

}  // namespace
}  // namespace quorva
