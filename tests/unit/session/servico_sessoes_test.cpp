// Sessions over real WebRTC connections with a console made of a raw webrtcbin.
#include "session/servico_sessoes.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "base/data_hora.h"
#include "base/hex.h"
#include "base/utf8.h"
#include "base/posse.h"
#include "core/config.h"
#include "core/senha.h"
#include "files/gravacao_lateral.h"
#include "files/upload.h"
#include "pedidos/fila_pedidos.h"
#include "platform/linux/posix/disco_linux.h"
#include "platform/linux/posix/ferramentas_linux.h"
#include "support/area_transferencia_falsa.h"
#include "support/arquivos.h"
#include "support/captura_falsa.h"
#include "support/captura_log.h"
#include "support/injetor_gravador.h"
#include "support/janelas_x11.h"
#include "support/memoria/medidor_alocacao.h"
#include "support/pasta_temporaria.h"
#include "support/codificador_falso.h"
#include "support/plataforma_falsa.h"
#include "support/processos_vivos.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/rtp_vp8_teste.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Mensagem = teste::ConsoleWebrtc::Mensagem;

constexpr char kId[] = "0123456789abcdef";
constexpr char kNomeMdns[] = "3f1c8a52-6b1e-4a0e-9d55-0c2f7e9b1a44.local";

// A message box that stays open until the test lets every box go.
struct CaixaRetida : CaixaMensagem {
  std::mutex mu;
  std::condition_variable cv;
  int mostradas = 0;
  int abertas = 0;
  int maxAbertas = 0;
  bool soltar = false;
  void mostrar(const std::string&, const std::string&) override {
    std::unique_lock lk(mu);
    ++mostradas;
    maxAbertas = std::max(maxAbertas, ++abertas);
    cv.notify_all();
    cv.wait(lk, [&] { return soltar; });
    --abertas;
  }
  std::vector<std::string> comandoDesacoplado(const std::string&, const std::string&) override { return {}; }
  bool esperarMostradas(int n, std::chrono::milliseconds limite) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, limite, [&] { return mostradas >= n; });
  }
  void soltarTodas() {
    std::lock_guard lk(mu);
    soltar = true;
    cv.notify_all();
  }
};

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

  // Video ready to be offered, its encoders those of fonteVideo.
  void ligarVideo() {
    video.initVideo(std::make_unique<teste::FonteCodificadorFalsa>(fonteVideo));
    video.videoDisponivel.wait(false);
  }

  // Offer from the console (changed by `mudarOferta`), answer from the agent through handleOffer,
  // channels open.
  void conectar(teste::ConsoleWebrtc& console, const std::string& sid = "sid-1",
                const std::function<std::string(std::string)>& mudarOferta = {}) {
    conectarEm(servico, console, sid, mudarOferta);
  }
  void conectarEm(ServicoSessoes& alvo, teste::ConsoleWebrtc& console, const std::string& sid,
                  const std::function<std::string(std::string)>& mudarOferta = {}) {
    std::string oferta = console.criarOferta();
    if (mudarOferta) oferta = mudarOferta(std::move(oferta));
    alvo.handleOffer(OfertaAceita{sid, oferta}, responder());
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

  // The next message on the control channel after the `vistas` already seen, skipping the periodic
  // "st" notices.
  static json proxima(teste::ConsoleWebrtc& console, std::size_t& vistas, const std::string& rotulo = "c") {
    for (;;) {
      auto todas = console.aguardarMensagens(rotulo, vistas + 1, 10s);
      if (todas.size() <= vistas) return json{};
      json m = json::parse(std::get<std::string>(todas[vistas++]));
      if (m["t"] != "st") return m;
    }
  }

  static std::size_t registradas(ServicoSessoes& s) {
    std::lock_guard lk(s.registro().muSessoes);
    return s.registro().sessoes.size();
  }
  std::size_t respondidas() {
    std::lock_guard lk(mu);
    return respostas.size();
  }

  bool esperarHistorico(std::size_t n, std::chrono::milliseconds limite = 10s) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, limite, [&] { return historico.size() >= n; });
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  ValoresIniciais valores{falsa.plataforma};
  EstadoAgente estado;
  std::mutex mu;
  std::condition_variable cv;
  PoliticaCaminhos politica{falsa.plataforma.disco, falsa.sistema, falsa.sistema.exe.parent_path(), {}};
  std::shared_ptr<teste::FonteCodificadorFalsa::Estado> fonteVideo =
      std::make_shared<teste::FonteCodificadorFalsa::Estado>();
  Video video{valores.fpsVideo, [](std::string_view) {}};
  AmbienteSessoes ambiente{falsa.plataforma, valores, falsa.sistema.exe.parent_path(), {}, estado,
                           [this](std::string_view evento) {
                             std::lock_guard lk(mu);
                             historico.emplace_back(evento);
                             cv.notify_all();
                           },
                           politica, video};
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
  EXPECT_EQ(info["pol"], false);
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
  // Indexes beyond 32 bits saturate instead of wrapping onto another choice.
  for (const auto& [i, cur] : {std::pair{"4294967296", 2147483647LL}, std::pair{"2147483648", 2147483647LL},
                               std::pair{"-4294967297", -2147483648LL}, std::pair{"1", 1LL}}) {
    console.enviarTexto("c", std::string(R"({"t":"mon","i":)") + i + "}");
    EXPECT_EQ(proxima(console, vistas)["cur"], cur) << i;
  }
}

// Requests longer than a data channel message: sent whole (webrtcbin then hands them to the agent in
// pieces of 66,304 bytes or more) or cut by the console into messages of at most 64 KiB.
class PedidosLongos : public ServicoSessoesTeste, public ::testing::WithParamInterface<bool> {};

TEST_P(PedidosLongos, ChegamInteirosUmaVezEEmOrdem) {
  const bool cortadosPeloConsole = GetParam();
  teste::ConsoleWebrtc::Opcoes opcoes;
  if (!cortadosPeloConsole) opcoes.maxMensagem = 8 * 1024 * 1024;
  teste::ConsoleWebrtc console(opcoes);
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  const auto enviar = [&](const std::string& t) {
    if (!cortadosPeloConsole) return console.enviarTexto("c", t);
    for (std::string_view resto = t; !resto.empty();) {
      const std::size_t n = corteUtf8(resto, 65536);
      console.enviarTexto("c", std::string(resto.substr(0, n)));
      resto.remove_prefix(n);
    }
  };
  // "mon" answers with an info that reports its display: the replies tell which requests arrived.
  // The long ones carry 1,048,577 and 300,000 bytes of text in 1- to 4-byte characters.
  const auto mon = [](int i, std::size_t bytes) {
    std::string texto;
    for (std::size_t k = 0; texto.size() + 4 <= bytes; ++k) texto += std::array{"a", "ç", "€", "😀"}[k % 4];
    texto.resize(bytes, 'a');
    return json{{"t", "mon"}, {"i", i}, {"text", texto}}.dump();
  };
  enviar(mon(1, 0));
  enviar(mon(2, 1048577));
  enviar(mon(3, 300000));
  enviar(mon(4, 0));
  enviar(mon(5, 0));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(proxima(console, vistas)["cur"], i);
}

INSTANTIATE_TEST_SUITE_P(Envio, PedidosLongos, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? std::string("CortadosPeloConsole") : std::string("MensagemUnica");
});

// A control text of 8 MiB of nested brackets, the longest a channel rejoins, is ignored like any
// text that is not a request, before the parser builds a document of it (hundreds of megabytes).
TEST_F(ServicoSessoesTeste, TextoDeControleAninhadoEhIgnoradoSemMontarDocumento) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  // In messages of 64 KiB, as the console cuts a long text.
  const std::string aninhado = std::string(4 << 20, '[') + std::string(4 << 20, ']');
  std::optional<teste::MedidorAlocacao> medidor;
  if (teste::medidorAlocacaoDisponivel()) medidor.emplace();
  for (std::size_t i = 0; i < aninhado.size(); i += 65536) console.enviarTexto("c", aninhado.substr(i, 65536));
  // Served in arrival order: the info answering this hello comes after the long text was handled.
  console.enviarTexto("c", R"({"t":"hello"})");
  EXPECT_EQ(proxima(console, vistas)["t"], "info");
  if (!medidor) return;  // a statically linked sanitizer runtime owns operator new here
  // Rejoining the pieces takes the text's size a few times over (13 MB measured), no more; the
  // document of the text would have taken 250 MB.
  EXPECT_LT(medidor->picoEmUso(), std::size_t{64} << 20);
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

// The frames the console has received on its screen channel, once at least n are complete.
std::vector<teste::QuadroRemontado> quadrosRecebidos(teste::ConsoleWebrtc& console, std::size_t n) {
  for (std::size_t k = 1;; ++k) {
    const auto msgs = console.aguardarMensagens("tela", k, 10s);
    if (msgs.size() < k) return {};
    std::vector<std::vector<std::uint8_t>> binarias;
    for (const auto& m : msgs) binarias.push_back(std::get<std::vector<std::uint8_t>>(m));
    std::string erro;
    auto quadros = teste::remontar(binarias, erro);
    EXPECT_EQ(erro, "");
    if (quadros.size() >= n) return quadros;
  }
}

TEST_F(ServicoSessoesTeste, CapturaEnviaQuadrosEnquantoHouverSessao) {
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  // Whatever happens below, the capture task ends before the screen goes.
  GuardaEscopo encerrar([&] { servico.encerrar(); });
  teste::ConsoleWebrtc primeiro({});
  teste::ConsoleWebrtc segundo({});
  conectar(primeiro, "sid-1");
  conectar(segundo, "sid-2");
  for (auto* console : {&primeiro, &segundo}) {
    const auto quadros = quadrosRecebidos(*console, 1);
    ASSERT_FALSE(quadros.empty());
    auto im = teste::decodificarJpeg(quadros[0].jpeg);
    ASSERT_TRUE(im);
    EXPECT_LT(teste::diferencaMedia(*im, tela, {0, 0, 320, 200}), 4.0);
  }

  // One session leaves: the other still gets the screen as it changes.
  primeiro.fecharCanal("tela");
  ASSERT_TRUE(esperarHistorico(3));
  EXPECT_EQ(registradas(servico), 1u);
  const std::size_t antes = quadrosRecebidos(segundo, 1).size();
  tela.pintar(1);
  // A frame already on its way may come first.
  bool novaFigura = false;
  for (std::size_t n = antes + 1; n <= antes + 4 && !novaFigura; ++n) {
    const auto quadros = quadrosRecebidos(segundo, n);
    ASSERT_GE(quadros.size(), n);
    auto im = teste::decodificarJpeg(quadros.back().jpeg);
    ASSERT_TRUE(im);
    novaFigura = teste::diferencaMedia(*im, tela, {0, 0, 320, 200}) < 4.0;
  }
  EXPECT_TRUE(novaFigura);

  // The last one leaves: the capture ends.
  segundo.fecharCanal("tela");
  EXPECT_TRUE(tela.esperarSemCapturas(10s));
  EXPECT_EQ(registradas(servico), 0u);
}

TEST_F(ServicoSessoesTeste, TelaAbertaDuranteOPreparoMantemACaptura) {
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  GuardaEscopo encerrar([&] { servico.encerrar(); });
  teste::ConsoleWebrtc primeiro({});
  teste::ConsoleWebrtc segundo({});
  teste::CapturaLog log;
  conectar(primeiro, "sid-1");
  ASSERT_FALSE(quadrosRecebidos(primeiro, 1).empty());
  // The second console opens its screen while the agent is still publishing its answer, and the
  // only registered session leaves meanwhile.
  servico.handleOffer(OfertaAceita{"sid-2", segundo.criarOferta()}, [&](const std::string& sdp) -> Erro {
    EXPECT_EQ(segundo.aplicarResposta(sdp), "");
    EXPECT_TRUE(log.esperarTexto("canal de tela aberto", 10s, 2));
    primeiro.fecharCanal("tela");
    EXPECT_TRUE(esperarHistorico(3));
    return Erro{};
  });
  ASSERT_EQ(registradas(servico), 1u);
  const std::size_t antes = quadrosRecebidos(segundo, 1).size();
  tela.pintar(1);
  EXPECT_GT(quadrosRecebidos(segundo, antes + 1).size(), antes);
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

using teste::Bloqueio;
using Injecoes = std::vector<teste::Injecao>;

TEST_F(ServicoSessoesTeste, BloqueioPedidoERetiradoQuandoASessaoCai) {
  auto g = std::make_shared<teste::Gravacao>();
  falsa.mesa.fabricaInjetor = teste::fabricaGravadora(g);
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  for (const bool on : {true, false, true}) {
    console.enviarTexto("c", json{{"t", "block"}, {"on", on}}.dump());
    const auto info = proxima(console, vistas);
    EXPECT_EQ(info["t"], "info");
    EXPECT_EQ(info["blk"], on);
  }
  EXPECT_EQ(g->esperar(3), (Injecoes{Bloqueio{true}, Bloqueio{false}, Bloqueio{true}}));
  // The session drops while blocking: local input comes back without any request.
  console.fecharCanal("tela");
  EXPECT_EQ(g->esperar(4), (Injecoes{Bloqueio{true}, Bloqueio{false}, Bloqueio{true}, Bloqueio{false}}));
}

TEST_F(ServicoSessoesTeste, BloqueioTerminaNoLimiteDeTempo) {
  auto g = std::make_shared<teste::Gravacao>();
  falsa.mesa.fabricaInjetor = teste::fabricaGravadora(g);
  ServicoSessoes curto{ambiente, LimitesSessoes{.limiteBloqueio = 300ms}};
  teste::ConsoleWebrtc console({});
  conectarEm(curto, console, "sid-limite");
  std::size_t vistas = 0;
  proxima(console, vistas);
  console.enviarTexto("c", R"({"t":"block","on":true})");
  EXPECT_EQ(proxima(console, vistas)["blk"], true);
  const auto depois = proxima(console, vistas);
  EXPECT_EQ(depois["t"], "info");
  EXPECT_EQ(depois["blk"], false);
  EXPECT_EQ(g->esperar(2), (Injecoes{Bloqueio{true}, Bloqueio{false}}));
  // Nothing is left to release when the session ends: the next event behind its end is the marker.
  console.fecharCanal("tela");
  ASSERT_TRUE(esperarHistorico(2));
  ASSERT_TRUE(valores.filaEntrada.oferecer(InputEvent{.T = "w"}));
  EXPECT_EQ(g->esperar(3), (Injecoes{Bloqueio{true}, Bloqueio{false}, EntradaMouse{0x800, 0, 0, 120}}));
}

TEST_F(ServicoSessoesTeste, EventosDoCanalDeTelaChegamAoInjetor) {
  auto g = std::make_shared<teste::Gravacao>();
  falsa.mesa.fabricaInjetor = teste::fabricaGravadora(g);
  teste::ConsoleWebrtc console({});
  conectar(console);
  // File data of the upload route, even when it reads as an event.
  const std::string comoEvento = R"({"t":"m","x":0.5})";
  console.enviarBinario("tela", std::vector<std::uint8_t>(comoEvento.begin(), comoEvento.end()));
  console.enviarTexto("tela", "não é json");
  console.enviarTexto("tela", R"({"t":"fb","name":"a.txt"})");
  console.enviarTexto("tela", R"({"t":"kd","k":"é","b":0})");
  console.enviarTexto("tela", R"({"t":"w","dy":1})");
  EXPECT_EQ(g->esperar(2), (Injecoes{EntradaTeclado{0, 0xE9, 0x4}, EntradaMouse{0x800, 0, 0, -120}}));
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

TEST_F(ServicoSessoesTeste, SemConexaoNoPrazoASessaoFechaEAConectadaFica) {
  teste::CapturaLog log;
  ServicoSessoes curto{ambiente, LimitesSessoes{.prazoConexao = 3s}};
  teste::ConsoleWebrtc conectada({});
  conectarEm(curto, conectada, "sid-ok");
  // Only a browser's mDNS name, which resolves to nothing: the connection never comes up.
  teste::ConsoleWebrtc muda({.candidatosMdns = {kNomeMdns}, .semCandidatosReais = true});
  curto.handleOffer(OfertaAceita{"sid-muda\n2026/01/01 00:00:00 forjada", muda.criarOferta()}, responder());
  EXPECT_EQ(respondidas(), 2u);
  EXPECT_EQ(registradas(curto), 2u);
  // Deadlines fall in the order the answers went out: the connected session's came first.
  ASSERT_TRUE(log.esperarTexto(
      "sessão encerrada: conexão não estabelecida em 3000 ms sid-muda\\u{000A}2026/01/01 00:00:00 forjada", 15s))
      << ::testing::PrintToString(log.linhas());
  EXPECT_EQ(registradas(curto), 1u);
  EXPECT_EQ(curto.contarAbertas(), 1);
  std::size_t vistas = 0;
  EXPECT_EQ(proxima(conectada, vistas)["t"], "info");
  conectada.enviarTexto("c", R"({"t":"hello"})");
  EXPECT_EQ(proxima(conectada, vistas)["t"], "info");
}

TEST_F(ServicoSessoesTeste, AlemDoLimiteAOfertaEhDescartadaAteUmaSessaoSair) {
  teste::CapturaLog log;
  ServicoSessoes limitado{ambiente, LimitesSessoes{.maximoSessoes = 2}};
  teste::ConsoleWebrtc a({});
  teste::ConsoleWebrtc muda({.semCandidatosReais = true});
  teste::ConsoleWebrtc demais({});
  teste::ConsoleWebrtc depois({});
  conectarEm(limitado, a, "sid-a");
  limitado.handleOffer(OfertaAceita{"sid-muda", muda.criarOferta()}, responder());
  limitado.handleOffer(OfertaAceita{"sid-demais", demais.criarOferta()}, responder());
  EXPECT_EQ(respondidas(), 2u);
  EXPECT_TRUE(log.esperarTexto("oferta descartada: limite de 2 sessões atingido sid-demais", 0s));
  // A session that leaves frees its place.
  a.fecharCanal("tela");
  ASSERT_TRUE(a.aguardarFechado("c"));
  conectarEm(limitado, depois, "sid-depois");
  EXPECT_EQ(respondidas(), 3u);
}

TEST_F(ServicoSessoesTeste, SegundoCanalDeCadaTipoEhFechadoEASessaoSegue) {
  teste::CapturaLog log;
  teste::ConsoleWebrtc console({.canais = {"c", "tela", "c#2", "tela#2"}});
  conectar(console);
  // The agent keeps the first channel of each kind it hears of, which need not be the first created,
  // and closes the other.
  const auto soUmFecha = [&](const std::string& a, const std::string& b) -> std::string {
    for (auto fim = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < fim;) {
      if (console.aguardarFechado(a, 50ms)) return a;
      if (console.aguardarFechado(b, 50ms)) return b;
    }
    return {};
  };
  const std::string ctlFechado = soUmFecha("c", "c#2");
  const std::string telaFechada = soUmFecha("tela", "tela#2");
  ASSERT_FALSE(ctlFechado.empty());
  ASSERT_FALSE(telaFechada.empty());
  const std::string ctl = ctlFechado == "c" ? "c#2" : "c";
  EXPECT_TRUE(log.esperarTexto("canal de controle repetido fechado: c", 5s));
  EXPECT_TRUE(log.esperarTexto("canal de tela repetido fechado: tela", 5s));
  // The channels kept carry the session on.
  std::size_t vistas = 0;
  EXPECT_EQ(proxima(console, vistas, ctl)["t"], "info");
  console.enviarTexto(ctl, R"({"t":"hello"})");
  EXPECT_EQ(proxima(console, vistas, ctl)["t"], "info");
  EXPECT_TRUE(console.aguardarMensagens(ctlFechado, 1, 0ms).empty());
  EXPECT_FALSE(console.aguardarFechado(ctl, 0ms));
  EXPECT_FALSE(console.aguardarFechado(telaFechada == "tela" ? "tela#2" : "tela", 0ms));
  EXPECT_EQ(servico.contarAbertas(), 1);
  EXPECT_EQ(registradas(servico), 1u);
}

TEST_F(ServicoSessoesTeste, SetpwUmPorVezComEsperaLimitada) {
  teste::CapturaLog log;
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  // A wrong current password keeps the first request in hand for a second; the ones behind it fail
  // at once on the new password's rules. kPedidosEmEspera wait; the two beyond them are answered at
  // once that they were refused.
  console.enviarTexto("c", R"({"t":"setpw","r":1,"cur":"errada","nova":"Senha-Nova1"})");
  const int ultimo = 3 + static_cast<int>(kPedidosEmEspera);
  for (int r = 2; r <= ultimo; ++r) {
    console.enviarTexto("c", R"({"t":"setpw","r":)" + std::to_string(r) + R"(,"cur":"Senha-Antiga1","nova":"x"})");
  }
  std::vector<int> recusados;
  std::vector<int> servidos;
  for (int i = 1; i <= ultimo; ++i) {
    auto er = proxima(console, vistas);
    ASSERT_EQ(er["t"], "er") << er;
    (er["e"] == "pedidos demais em espera; tente de novo" ? recusados : servidos).push_back(er["r"].get<int>());
  }
  EXPECT_EQ(recusados, (std::vector<int>{ultimo - 1, ultimo}));
  ASSERT_EQ(servidos.size(), kPedidosEmEspera + 1);
  for (int i = 0; i < static_cast<int>(servidos.size()); ++i) EXPECT_EQ(servidos[i], i + 1);
  EXPECT_TRUE(log.esperarTexto("pedidos setpw recusados por excesso (1 até agora)", 0s));
  // The queue is idle again: the next request is served.
  console.enviarTexto("c", R"({"t":"setpw","r":100,"cur":"Senha-Antiga1","nova":"x"})");
  EXPECT_EQ(proxima(console, vistas)["r"], 100);
  EXPECT_TRUE(estado.confereSenha(kId, "Senha-Antiga1"));
}

TEST_F(ServicoSessoesTeste, PoliticaGravadaAntesDaConexaoValeNoInfo) {
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  // Written after the agent started: the opening control channel reloads it.
  teste::escreverArquivo(ambiente.pasta / "policy.json", R"({"somente_leitura":true})");
  std::filesystem::permissions(ambiente.pasta / "policy.json", std::filesystem::perms(0600));
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  auto info = proxima(console, vistas);
  EXPECT_EQ(info["pol"], true) << info;
  EXPECT_TRUE(politica.checar(ambiente.pasta.string(), false).ok());
  EXPECT_FALSE(politica.checar((ambiente.pasta / "policy.json").string(), false).ok());
}

TEST_F(ServicoSessoesTeste, ArquivosListarPeloCanalEFecharEncerraATransferencia) {
  namespace fs = std::filesystem;
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  const fs::path docs = fs::canonical(pasta.caminho()) / "docs";
  fs::create_directories(docs);
  teste::escreverArquivo(docs / "a.txt", "abc");
  fs::last_write_time(docs / "a.txt", std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);

  console.enviarTexto("c", json{{"t", "ls"}, {"r", 11}, {"p", docs.string()}}.dump());
  auto ls = proxima(console, vistas);
  EXPECT_EQ(ls["p"], docs.string());
  ASSERT_EQ(ls["items"].size(), 1u) << ls;
  EXPECT_EQ(ls["items"][0], json::parse(R"({"n":"a.txt","d":false,"s":3,"m":1700000000})"));

  // An upload waiting for its data keeps its transfer open.
  console.enviarTexto("c", json{{"t", "put"}, {"r", 12}, {"p", (docs / "novo.bin").string()}, {"size", 10}}.dump());
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":12})"));
  std::shared_ptr<Session> s;
  {
    std::lock_guard lk(servico.registro().muSessoes);
    ASSERT_EQ(servico.registro().sessoes.size(), 1u);
    s = *servico.registro().sessoes.begin();
  }
  // The upload holds its side file open...
  const auto abertosNaPasta = [&docs] {
    int n = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code e;
      if (fs::read_symlink(fd.path(), e).parent_path() == docs) ++n;
    }
    return n;
  };
  EXPECT_EQ(abertosNaPasta(), 1);
  // ...until the session's end closes it.
  servico.close(s, "teste");
  EXPECT_EQ(abertosNaPasta(), 0);
}

TEST_F(ServicoSessoesTeste, EnvioPeloCanalDeControleEPelaRotaDaTela) {
  namespace fs = std::filesystem;
  const fs::path raiz = fs::canonical(pasta.caminho());
  DiscoLinux disco{falsa.sistema, OrigemDisco{{}, ::geteuid(), (raiz / "casa").string()}};
  falsa.disco.real = &disco;
  fs::create_directories(raiz / "docs");
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);

  // put, its data as a binary message on the control channel, pe.
  const std::string alvo = (raiz / "docs" / "novo.txt").string();
  console.enviarTexto("c", json{{"t", "put"}, {"r", 21}, {"p", alvo}, {"size", 5}, {"off", 0}}.dump());
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":21})"));
  console.enviarBinario("c", {2, 0, 0, 0, 21, 'h', 'e', 'l', 'l', 'o'});
  console.enviarTexto("c", R"({"t":"pe","r":21})");
  EXPECT_EQ(proxima(console, vistas),
            json::parse(R"({"t":"pr","r":21,"size":5,)"
                        R"("sha":"2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"})"));
  EXPECT_EQ(teste::lerArquivo(alvo), "hello");

  // The screen channel's route drops a file, by its last name only, into the received-files folder.
  teste::CapturaLog log;
  console.enviarTexto("tela", R"({"t":"fb","name":"../../x.txt"})");
  console.enviarBinario("tela", {'a', 'b', 'c'});
  console.enviarTexto("tela", R"({"t":"fe"})");
  ASSERT_TRUE(log.esperarTexto("arquivo recebido", 10s));
  EXPECT_EQ(teste::lerArquivo(disco.pastaRecebidos() + "/x.txt"), "abc");
}

// What the agent writes as root stays as private as what it came from: a package of a private
// folder, a private file replaced, and a side file someone else planted for an upload.
TEST_F(ServicoSessoesTeste, OQueOAgenteGravaFicaTaoPrivadoQuantoAOrigem) {
  namespace fs = std::filesystem;
  ASSERT_EQ(::geteuid(), 0u) << "files of another account need root";
  constexpr uid_t nobody = 65534;
  const fs::path raiz = fs::canonical(pasta.caminho());
  fs::permissions(raiz, fs::perms(0755));  // as open as the system folders the area usually sits in
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  fs::create_directories(raiz / "segredo");
  teste::escreverArquivo(raiz / "segredo" / "chave", "privada");
  fs::permissions(raiz / "segredo", fs::perms(0700));
  fs::permissions(raiz / "segredo" / "chave", fs::perms(0600));
  teste::escreverArquivo(raiz / "wg0.conf", "antigo");
  fs::permissions(raiz / "wg0.conf", fs::perms(0600));
  teste::escreverArquivo(raiz / "dele.pem", "antigo");
  ASSERT_EQ(::chown((raiz / "dele.pem").c_str(), nobody, nobody), 0);
  fs::permissions(raiz / "dele.pem", fs::perms(0640));
  fs::create_directories(raiz / "tmp");
  fs::permissions(raiz / "tmp", fs::perms(01777));
  const fs::path plantado = raiz / "tmp" / ".setup.sh.quorva-parcial";
  teste::escreverArquivo(plantado, "echo do usuário\n");
  ASSERT_EQ(::chown(plantado.c_str(), nobody, nobody), 0);
  fs::permissions(plantado, fs::perms(0666));
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);

  // The package of a private folder, and its folder, are the agent's alone.
  console.enviarTexto("c", json{{"t", "zipdir"}, {"r", 1}, {"p", (raiz / "segredo").string()}}.dump());
  const json zd = proxima(console, vistas);
  ASSERT_EQ(zd["t"], "zd") << zd;
  const fs::path pacote = zd["path"].get<std::string>();
  EXPECT_EQ(teste::modoArquivo(pacote), 0600u);
  EXPECT_EQ(teste::modoArquivo(pacote.parent_path()), 0700u);
  EXPECT_EQ(teste::estadoArquivo(pacote).st_uid, 0u);

  // A file replaced keeps its owner and permissions: a private one stays private.
  const auto enviar = [&](std::uint32_t r, const fs::path& alvo, std::string_view dados) {
    console.enviarTexto("c", json{{"t", "put"}, {"r", r}, {"p", alvo.string()}, {"size", dados.size()}, {"off", 0}}.dump());
    EXPECT_EQ(proxima(console, vistas)["t"], "pa");
    std::vector<std::uint8_t> msg{2, 0, 0, 0, static_cast<std::uint8_t>(r)};
    msg.insert(msg.end(), dados.begin(), dados.end());
    console.enviarBinario("c", msg);
    console.enviarTexto("c", json{{"t", "pe"}, {"r", r}}.dump());
    const json pr = proxima(console, vistas);
    EXPECT_EQ(pr["t"], "pr") << pr;
  };
  enviar(2, raiz / "wg0.conf", "[Interface]\nPrivateKey = nova\n");
  EXPECT_EQ(teste::lerArquivo(raiz / "wg0.conf"), "[Interface]\nPrivateKey = nova\n");
  EXPECT_EQ(teste::modoArquivo(raiz / "wg0.conf"), 0600u);
  EXPECT_EQ(teste::estadoArquivo(raiz / "wg0.conf").st_uid, 0u);
  enviar(5, raiz / "dele.pem", "nova");
  EXPECT_EQ(teste::modoArquivo(raiz / "dele.pem"), 0640u);
  EXPECT_EQ(teste::estadoArquivo(raiz / "dele.pem").st_uid, nobody);
  EXPECT_EQ(teste::estadoArquivo(raiz / "dele.pem").st_gid, nobody);

  // A side file someone else made is neither reported nor continued nor moved into place.
  console.enviarTexto("c", json{{"t", "pq"}, {"r", 3}, {"p", (raiz / "tmp" / "setup.sh").string()}}.dump());
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pq","r":3,"size":-1})"));
  enviar(4, raiz / "tmp" / "setup.sh", "echo do técnico\n");
  EXPECT_EQ(teste::lerArquivo(raiz / "tmp" / "setup.sh"), "echo do técnico\n");
  EXPECT_EQ(teste::estadoArquivo(raiz / "tmp" / "setup.sh").st_uid, 0u);
  EXPECT_EQ(teste::modoArquivo(raiz / "tmp" / "setup.sh"), 0644u);
  EXPECT_FALSE(fs::exists(plantado));
}

// Writes into a person's folders never follow that person's links out of them: not the control
// channel's uploads, not the screen channel's received files.
TEST_F(ServicoSessoesTeste, GravacaoNaoSegueLinksParaForaDaPastaDeOutraConta) {
  namespace fs = std::filesystem;
  ASSERT_EQ(::geteuid(), 0u) << "files of another account need root";
  constexpr uid_t nobody = 65534;
  const fs::path raiz = fs::canonical(pasta.caminho());
  const fs::path casa = raiz / "casa";
  fs::create_directories(casa);
  fs::create_directories(raiz / "etc");
  teste::escreverArquivo(raiz / "etc" / "raiz.conf", "original");
  fs::create_symlink(raiz / "etc" / "raiz.conf", casa / "notes.txt");
  fs::create_directory_symlink(raiz / "etc", casa / "Desktop");
  for (const fs::path& p : {casa, casa / "notes.txt", casa / "Desktop"}) {
    ASSERT_EQ(::lchown(p.c_str(), nobody, nobody), 0) << p;
  }
  DiscoLinux disco{falsa.sistema, OrigemDisco{{}, nobody, casa.string()}};
  falsa.disco.real = &disco;
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);

  std::uint32_t r = 0;
  for (const fs::path& alvo : {casa / "notes.txt", casa / "Desktop" / "Quorva-Recebidos" / "fix.sh"}) {
    console.enviarTexto("c", json{{"t", "put"}, {"r", ++r}, {"p", alvo.string()}, {"size", 3}, {"off", 0}}.dump());
    EXPECT_EQ(proxima(console, vistas),
              (json{{"t", "er"}, {"r", r}, {"e", "caminho bloqueado pela política deste computador"}}))
        << alvo;
  }
  teste::CapturaLog log;
  console.enviarTexto("tela", R"({"t":"fb","name":"fix.sh"})");
  console.enviarBinario("tela", {'r', 'm'});
  console.enviarTexto("tela", R"({"t":"fe"})");
  ASSERT_TRUE(log.esperarTexto(
      "arquivo: caminho bloqueado pela política deste computador (leva para fora da pasta de outra conta)", 10s));
  EXPECT_EQ(teste::lerArquivo(raiz / "etc" / "raiz.conf"), "original");
  EXPECT_FALSE(fs::exists(raiz / "etc" / "Quorva-Recebidos"));

  // Inside the person's own folder a write goes on, and what it creates is the person's.
  const fs::path ok = casa / "docs" / "ok.txt";
  console.enviarTexto("c", json{{"t", "put"}, {"r", 9}, {"p", ok.string()}, {"size", 2}, {"off", 0}}.dump());
  ASSERT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":9})"));
  console.enviarBinario("c", {2, 0, 0, 0, 9, 'o', 'k'});
  console.enviarTexto("c", R"({"t":"pe","r":9})");
  EXPECT_EQ(proxima(console, vistas)["t"], "pr");
  EXPECT_EQ(teste::lerArquivo(ok), "ok");
  EXPECT_EQ(teste::estadoArquivo(ok).st_uid, nobody);
  EXPECT_EQ(teste::estadoArquivo(casa / "docs").st_uid, nobody);
}

// The uploads of one session are capped: the one beyond is refused with the reason, the open ones
// go on, and one that ends leaves its place.
TEST_F(ServicoSessoesTeste, EnviosAbertosTemLimitePorSessao) {
  namespace fs = std::filesystem;
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  const fs::path docs = fs::canonical(pasta.caminho()) / "docs";
  fs::create_directories(docs);
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  const auto put = [&](std::uint32_t r) {
    const std::string p = (docs / std::to_string(r)).string();
    console.enviarTexto("c", json{{"t", "put"}, {"r", r}, {"p", p}, {"size", 2}}.dump());
  };
  const auto alem = static_cast<std::uint32_t>(kEnviosAbertos + 1);
  for (std::uint32_t r = 1; r <= alem; ++r) put(r);
  for (std::uint32_t r = 1; r < alem; ++r) EXPECT_EQ(proxima(console, vistas), (json{{"t", "pa"}, {"r", r}}));
  EXPECT_EQ(proxima(console, vistas),
            (json{{"t", "er"},
                  {"r", alem},
                  {"e", "há envios demais em andamento nesta conexão; espere um terminar ou cancele um antes de "
                        "enviar outro arquivo"}}));
  EXPECT_FALSE(fs::exists(docs / std::to_string(alem)));

  console.enviarBinario("c", {2, 0, 0, 0, 1, 'o', 'k'});
  console.enviarTexto("c", R"({"t":"pe","r":1})");
  EXPECT_EQ(proxima(console, vistas)["t"], "pr");
  EXPECT_EQ(teste::lerArquivo(docs / "1"), "ok");
  put(alem);
  EXPECT_EQ(proxima(console, vistas), (json{{"t", "pa"}, {"r", alem}}));
}

// With put_max_mb 1, a put that declares nothing but starts at 1 TiB is refused before anything is
// created: it would have made a sparse file of that size for pe to read back.
TEST_F(ServicoSessoesTeste, PutComPosicaoAlemDoTamanhoNaoCriaArquivo) {
  namespace fs = std::filesystem;
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  teste::escreverArquivo(ambiente.pasta / "policy.json", R"({"put_max_mb":1})");
  fs::permissions(ambiente.pasta / "policy.json", fs::perms(0600));
  const fs::path docs = fs::canonical(pasta.caminho()) / "docs";
  fs::create_directories(docs);
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  ASSERT_EQ(proxima(console, vistas)["pol"], true);
  console.enviarTexto("c", json{{"t", "put"}, {"r", 1}, {"p", (docs / "enorme.bin").string()}, {"size", 0},
                                {"off", std::int64_t{1} << 40}}
                               .dump());
  EXPECT_EQ(proxima(console, vistas),
            json::parse(R"({"t":"er","r":1,"e":"pedido de envio inválido: posição além do tamanho do arquivo"})"));
  EXPECT_TRUE(fs::is_empty(docs));
}

// A resumed upload's pe reads its whole file back; meanwhile the control channel goes on serving
// requests, and a cancel or the session's end stops the reading: no pr, the target never replaced,
// the side file left to resume from.
class FimDeEnvioGrande : public ServicoSessoesTeste, public ::testing::WithParamInterface<bool> {};

TEST_P(FimDeEnvioGrande, CanalRespondeEnquantoLeEOFimInterrompeALeitura) {
  namespace fs = std::filesystem;
  const bool porCancel = GetParam();
  constexpr std::int64_t kGrande = std::int64_t{8} << 30;
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  const fs::path docs = fs::canonical(pasta.caminho()) / "docs";
  fs::create_directories(docs);
  const std::string alvo = (docs / "grande.bin").string();
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  const auto sessao = [&] {
    std::lock_guard lk(servico.registro().muSessoes);
    return *servico.registro().sessoes.begin();
  }();

  // An interrupted upload leaves its first bytes beside the target, and a resumed one continues them
  // from 8 GiB on: the file between is sparse, costing no disk, but pe reads it all.
  console.enviarTexto("c", json{{"t", "put"}, {"r", 1}, {"p", alvo}, {"size", kGrande + 1}}.dump());
  console.enviarBinario("c", {2, 0, 0, 0, 1, 'a', 'b', 'c'});
  console.enviarTexto("c", R"({"t":"cancel","r":1})");
  console.enviarTexto("c", json{{"t", "put"}, {"r", 2}, {"p", alvo}, {"size", kGrande + 1}, {"off", kGrande}}.dump());
  console.enviarBinario("c", {2, 0, 0, 0, 2, 'z'});
  console.enviarTexto("c", R"({"t":"pe","r":2})");
  console.enviarTexto("c", json{{"t", "ls"}, {"r", 3}, {"p", docs.string()}}.dump());
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":1})"));
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":2})"));
  const json ls = proxima(console, vistas);
  EXPECT_EQ(ls["t"], "ls") << ls;
  EXPECT_EQ(ls["r"], 3);

  if (porCancel) {
    console.enviarTexto("c", R"({"t":"cancel","r":2})");
    // Inline requests are served in order: once this hello is answered, the cancel was served.
    console.enviarTexto("c", R"({"t":"hello"})");
    EXPECT_EQ(proxima(console, vistas)["t"], "info");
  } else {
    servico.close(sessao, "teste");
  }
  // Waits for every task of the service, the one reading the file included.
  servico.encerrar();
  EXPECT_FALSE(fs::exists(alvo));
  const fs::path lateral = docs / nomeParcial("grande.bin");
  ASSERT_TRUE(fs::exists(lateral));
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(lateral)), kGrande + 1);
  for (const auto& m : console.aguardarMensagens("c", 0, 0s)) {
    EXPECT_EQ(std::get<std::string>(m).find(R"("t":"pr")"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Fins, FimDeEnvioGrande, ::testing::Values(true, false), [](const auto& info) {
  return info.param ? std::string("Cancel") : std::string("FimDaSessao");
});

// Through the session, the read-back ends in pr with the digest and size of the whole file.
TEST_F(ServicoSessoesTeste, FimDeEnvioRetomadoRespondeComOArquivoInteiro) {
  namespace fs = std::filesystem;
  constexpr std::int64_t kTamanho = std::int64_t{64} << 20;
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  falsa.disco.real = &disco;
  const fs::path docs = fs::canonical(pasta.caminho()) / "docs";
  fs::create_directories(docs);
  const std::string alvo = (docs / "retomado.bin").string();
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  console.enviarTexto("c", json{{"t", "put"}, {"r", 1}, {"p", alvo}, {"size", kTamanho}}.dump());
  console.enviarBinario("c", {2, 0, 0, 0, 1, 'a', 'b', 'c'});
  console.enviarTexto("c", R"({"t":"cancel","r":1})");
  console.enviarTexto("c", json{{"t", "put"}, {"r", 2}, {"p", alvo}, {"size", kTamanho}, {"off", kTamanho - 1}}.dump());
  console.enviarBinario("c", {2, 0, 0, 0, 2, 'z'});
  console.enviarTexto("c", R"({"t":"pe","r":2})");
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":1})"));
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"pa","r":2})"));
  const json pr = proxima(console, vistas);
  std::string esperado(static_cast<std::size_t>(kTamanho), '\0');
  esperado.replace(0, 3, "abc");
  esperado.back() = 'z';
  std::array<unsigned char, 32> md{};
  EVP_Digest(esperado.data(), esperado.size(), md.data(), nullptr, EVP_sha256(), nullptr);
  EXPECT_EQ(pr, (json{{"t", "pr"}, {"r", 2}, {"sha", hexMinusculo(md)}, {"size", kTamanho}}));
  EXPECT_TRUE(teste::lerArquivo(alvo) == esperado);
}

TEST_F(ServicoSessoesTeste, PedidosDoSistemaRespondemComoOPainelEspera) {
  falsa.ferramentas.tabelas.emplace(
      TabelaSistema::processos,
      std::vector<LinhaTabela>{{{"Id", "42"}, {"ProcessName", "<i>x</i>"}, {"CPU", "1,5"}, {"WorkingSet64", "2097152"}}});
  falsa.ferramentas.tabelas.emplace(TabelaSistema::servicos, Falha{"systemd: sem barramento"});
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  const std::pair<const char*, const char*> casos[] = {
      {R"({"t":"ps","r":1})", R"({"t":"ps","r":1,"items":[{"pid":42,"n":"<i>x</i>","cpu":1.5,"mem":2,"ok":true}]})"},
      {R"({"t":"svc","r":2})", R"({"t":"er","r":2,"e":"systemd: sem barramento"})"},
      {R"({"t":"dev","r":3})", R"({"t":"dev","r":3,"items":[]})"},
      {R"({"t":"kill","r":4,"pid":77})", R"({"t":"ka","r":4,"ok":true,"msg":""})"},
      {R"({"t":"svcact","r":5,"n":"a b","a":"start"})",
       R"({"t":"sa","r":5,"n":"a b","a":"start","ok":false,"msg":"nome inválido"})"},
      {R"({"t":"svcact","r":6,"n":"ssh","a":"restart"})", R"({"t":"sa","r":6,"n":"ssh","a":"restart","ok":true,"msg":""})"},
      {R"({"t":"power","r":7,"a":"shutdown"})", R"({"t":"pw","r":7,"a":"shutdown","ok":true})"},
      {R"({"t":"run","r":8,"a":"winr"})", R"({"t":"ra","r":8,"ok":true})"},
  };
  for (const auto& [pedido, resposta] : casos) {
    console.enviarTexto("c", pedido);
    EXPECT_EQ(proxima(console, vistas), json::parse(resposta)) << pedido;
  }
  // An action outside the table gets no reply: the next reply is the next request's.
  console.enviarTexto("c", R"({"t":"svcact","r":9,"n":"ssh","a":"pause"})");
  console.enviarTexto("c", R"({"t":"run","r":10,"a":"outra"})");
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"ra","r":10,"ok":true})"));
  std::lock_guard lk(falsa.ferramentas.mu);
  EXPECT_EQ(falsa.ferramentas.chamadas,
            (std::vector<std::string>{"tabela 0", "tabela 1", "tabela 2", "kill 77", "svc ssh 2",
                                      "power 0 RadiruZizo: desligando a pedido do suporte"}));
}

// The technician's chat opens one chat window and their strokes one overlay; the overlay goes with
// the session that drew, the chat with the last session. The user's answers reach every session.
TEST_F(ServicoSessoesTeste, ChatEDesenhoSeguemAsSessoes) {
  teste::ConsoleWebrtc a({});
  teste::ConsoleWebrtc b({});
  conectar(a, "sid-a");
  conectar(b, "sid-b");
  std::size_t vistasA = 0;
  std::size_t vistasB = 0;
  ASSERT_EQ(proxima(a, vistasA)["t"], "info");
  ASSERT_EQ(proxima(b, vistasB)["t"], "info");
  // Inline requests are served in order: the "info" of a later hello marks the earlier ones done.
  const auto servidos = [&](teste::ConsoleWebrtc& console, std::size_t& vistas) {
    console.enviarTexto("c", R"({"t":"hello"})");
    ASSERT_EQ(proxima(console, vistas)["t"], "info");
  };

  a.enviarTexto("c", R"({"t":"chat","text":"  primeira\r\n"})");
  a.enviarTexto("c", R"({"t":"chat","text":"segunda"})");
  a.enviarTexto("c", R"({"t":"chat","text":"   "})");
  b.enviarTexto("c", R"({"t":"dr","a":"p","i":1,"pts":[[0.5,0.5],[0.6,0.6]]})");
  b.enviarTexto("c", R"({"t":"dr","a":"p","i":2,"pts":[]})");
  servidos(a, vistasA);
  servidos(b, vistasB);
  auto janelas = falsa.ui.janelas();
  ASSERT_EQ(janelas.size(), 2u);
  // The two sessions' requests race each other: the windows may open in either order.
  if (janelas[0].first.tipo == TipoJanelaUi::sobreposicao) std::swap(janelas[0], janelas[1]);
  EXPECT_EQ(janelas[0].first.titulo, "Chat");
  EXPECT_EQ(janelas[0].first.tipo, TipoJanelaUi::normal);
  EXPECT_EQ(janelas[1].first.tipo, TipoJanelaUi::sobreposicao);
  const auto chat = janelas[0].second;
  const auto sobreposicao = janelas[1].second;

  servico.enviarATodas(R"({"t":"chat","q":"Cliente","text":"oi","h":"10:00"})");
  EXPECT_EQ(proxima(a, vistasA), json::parse(R"({"t":"chat","q":"Cliente","text":"oi","h":"10:00"})"));
  EXPECT_EQ(proxima(b, vistasB), json::parse(R"({"t":"chat","q":"Cliente","text":"oi","h":"10:00"})"));

  // The session that did not draw leaves: the strokes and the chat stay.
  std::shared_ptr<Session> sa;
  std::shared_ptr<Session> sb;
  {
    std::lock_guard lk(servico.registro().muSessoes);
    for (const auto& s : servico.registro().sessoes) (s->sid == "sid-a" ? sa : sb) = s;
  }
  ASSERT_TRUE(sa && sb);
  servico.close(sa, "teste");
  EXPECT_FALSE(sobreposicao->esperarFechada(300ms));
  EXPECT_FALSE(chat->esperarFechada(0ms));
  // The one that drew, and the last: both go.
  servico.close(sb, "teste");
  EXPECT_TRUE(sobreposicao->esperarFechada(5s));
  EXPECT_TRUE(chat->esperarFechada(5s));
}

// A console acting on many services at once hears back about every one of them.
TEST_F(ServicoSessoesTeste, RajadaDePedidosDoSistemaTodosRespondidos) {
  teste::ConsoleWebrtc console({});
  conectar(console);
  std::size_t vistas = 0;
  proxima(console, vistas);
  constexpr int kRajada = 16;
  for (int r = 1; r <= kRajada; ++r) {
    console.enviarTexto("c", json{{"t", r % 2 ? "svcact" : "run"}, {"r", r}, {"n", "ssh"}, {"a", r % 2 ? "start" : "winr"}}.dump());
  }
  std::vector<int> respondidos;
  for (int i = 0; i < kRajada; ++i) {
    auto resposta = proxima(console, vistas);
    EXPECT_EQ(resposta["t"], resposta["r"].get<int>() % 2 ? "sa" : "ra") << resposta;
    respondidos.push_back(resposta["r"].get<int>());
  }
  std::sort(respondidos.begin(), respondidos.end());
  for (int i = 0; i < kRajada; ++i) EXPECT_EQ(respondidos[i], i + 1);
}

// The terminal a session opened (run cmd) on the user's display, a root shell: gone with its shell
// once that session closes, and once the agent stops.
TEST_F(ServicoSessoesTeste, TerminalDaSessaoTerminaComElaEComOAgente) {
  teste::Xvfb x("640x480x24");
  falsa.sistema.env = {{"DISPLAY", x.display()}, {"HOME", pasta.caminho().string()}};
  FerramentasLinux ferramentas(falsa.sistema);
  Plataforma comTerminais{falsa.sistema, falsa.processos,          falsa.protecao, falsa.servico, falsa.elevacao,
                          falsa.caixa,   falsa.pastaCompartilhada, falsa.carga,    falsa.telas,   falsa.parada,
                          falsa.mesa,    falsa.disco,              ferramentas,   falsa.ui};
  struct Caso {
    const char* nome;
    std::function<void(ServicoSessoes&, teste::ConsoleWebrtc&)> encerrar;
  };
  const Caso casos[] = {
      {"o console sai", [](ServicoSessoes&, teste::ConsoleWebrtc& console) { console.fecharCanal("c"); }},
      // What the agent does on SIGTERM.
      {"o agente para", [](ServicoSessoes& servico, teste::ConsoleWebrtc&) { servico.encerrar(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ServicoSessoes comTerminal{AmbienteSessoes{comTerminais, valores, ambiente.pasta, ambiente.stun, estado,
                                               ambiente.addHistory, ambiente.politica, ambiente.video}};
    teste::JanelasX11 janelas(x.display());
    teste::ConsoleWebrtc console({});
    conectarEm(comTerminal, console, std::string("sid-") + c.nome);
    std::size_t vistas = 0;
    proxima(console, vistas);
    console.enviarTexto("c", R"({"t":"run","r":3,"a":"cmd"})");
    EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"ra","r":3,"ok":true})"));
    const auto terminal = janelas.esperarJanela("RadiruZizo - CMD (administrador)", 20s);
    ASSERT_TRUE(terminal) << "o terminal não apareceu";
    const auto shell = teste::filhosDe(*terminal);
    ASSERT_EQ(shell.size(), 1u) << "o terminal não tem um shell";

    c.encerrar(comTerminal, console);
    EXPECT_TRUE(teste::terminaDentroDe(*terminal, 20s)) << "o terminal sobreviveu";
    EXPECT_TRUE(teste::terminaDentroDe(shell[0], 20s)) << "o shell do terminal sobreviveu";
  }
}

TEST_F(ServicoSessoesTeste, CallcUmaCaixaPorVez) {
  CaixaRetida caixa;
  Plataforma comCaixa{falsa.sistema, falsa.processos,          falsa.protecao, falsa.servico, falsa.elevacao,
                      caixa,         falsa.pastaCompartilhada, falsa.carga,    falsa.telas,   falsa.parada,
                      falsa.mesa,    falsa.disco,              falsa.ferramentas, falsa.ui};
  ServicoSessoes retido{
      AmbienteSessoes{comCaixa, valores, ambiente.pasta, ambiente.stun, estado, ambiente.addHistory,
                      ambiente.politica, ambiente.video}};
  teste::ConsoleWebrtc console({});
  conectarEm(retido, console, "sid-callc");
  std::size_t vistas = 0;
  proxima(console, vistas);
  for (int i = 0; i < 3; ++i) console.enviarTexto("c", R"({"t":"callc"})");
  ASSERT_TRUE(caixa.esperarMostradas(1, 10s));
  // The others wait for the person to close the first box.
  EXPECT_FALSE(caixa.esperarMostradas(2, 1s));
  caixa.soltarTodas();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"ack"})"));
  std::lock_guard lk(caixa.mu);
  EXPECT_EQ(caixa.mostradas, 3);
  EXPECT_EQ(caixa.maxAbertas, 1);
}

TEST_F(ServicoSessoesTeste, SessaoFechadaDuranteOPreparoNaoFicaRegistrada) {
  teste::ConsoleWebrtc console({});
  servico.handleOffer(OfertaAceita{"sid-breve", console.criarOferta()}, [&](const std::string& sdp) -> Erro {
    // The console connects and leaves before the agent is done with its offer: once "info" has
    // come, the agent has the control channel open, and closing it ends the session.
    EXPECT_EQ(console.aplicarResposta(sdp), "");
    EXPECT_EQ(console.aguardarMensagens("c", 1).size(), 1u);
    console.fecharCanal("c");
    EXPECT_TRUE(console.aguardarFechado("tela"));
    return Erro{};
  });
  EXPECT_EQ(registradas(servico), 0u);
  EXPECT_EQ(servico.contarAbertas(), 0);
}

TEST_F(ServicoSessoesTeste, EncerrarFechaTudoERecusaOfertas) {
  teste::ConsoleWebrtc a({});
  teste::ConsoleWebrtc b({});
  conectar(a, "sid-a");
  conectar(b, "sid-b");
  ASSERT_TRUE(esperarHistorico(2));
  // Both control channels are open on the agent's side too ("info" follows the opening): a channel the
  // console has opened but the agent has not yet been told of is not one the agent can close.
  for (auto* console : {&a, &b}) {
    std::size_t vistas = 0;
    ASSERT_EQ(proxima(*console, vistas)["t"], "info");
  }
  servico.encerrar();
  // Both consoles learn at once (the bound only allows for a loaded machine); the history records
  // both departures before encerrar returns.
  EXPECT_TRUE(a.aguardarFechado("c", 5s));
  EXPECT_TRUE(b.aguardarFechado("c", 5s));
  {
    std::lock_guard lk(mu);
    EXPECT_EQ(std::count(historico.begin(), historico.end(), "suporte desconectou"), 2);
  }
  teste::ConsoleWebrtc tarde({});
  servico.handleOffer(OfertaAceita{"sid-tarde", tarde.criarOferta()}, responder());
  EXPECT_EQ(respondidas(), 2u);
  EXPECT_EQ(servico.contarAbertas(), 0);
}

// The clipboard requests reach the sync, and the first hello starts the session's one watcher.
TEST_F(ServicoSessoesTeste, AreaDeTransferenciaPedidosEUmVigia) {
  auto area = std::make_shared<teste::EstadoAreaFalsa>();
  falsa.mesa.fabricaArea = [area] { return std::make_unique<teste::AreaTransferenciaFalsa>(area); };
  LimitesSessoes limites;
  limites.area.periodoVigia = 1h;  // each watcher looks at the clipboard once, when it starts
  ServicoSessoes comVigia{ambiente, limites};
  teste::ConsoleWebrtc console({});
  conectarEm(comVigia, console, "sid-area");
  std::size_t vistas = 0;
  ASSERT_EQ(proxima(console, vistas)["t"], "info");
  std::shared_ptr<Session> s;
  {
    std::lock_guard lk(comVigia.registro().muSessoes);
    ASSERT_EQ(comVigia.registro().sessoes.size(), 1u);
    s = *comVigia.registro().sessoes.begin();
  }

  console.enviarTexto("c", R"({"t":"hello","pasta":true})");
  ASSERT_EQ(proxima(console, vistas)["t"], "info");

  area->copiarTexto("copiado");
  console.enviarTexto("c", R"({"t":"cbget","r":1})");
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"cbt","text":"copiado"})"));
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"cbget","r":1})"));
  console.enviarTexto("c", R"({"t":"clipt","r":2,"text":"do painel"})");
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"clipt","r":2,"ok":true})"));
  EXPECT_EQ(area->textoAtual(), "do painel");

  for (const char* outro : {R"({"t":"hello"})", R"({"t":"mon","i":0})"}) {
    console.enviarTexto("c", outro);
    ASSERT_EQ(proxima(console, vistas)["t"], "info");
  }
  // Once every task of the service has ended, each watcher has had its one look.
  comVigia.encerrar();
  EXPECT_EQ(area->lerSequencias(), 1);
}

// From the first hello on, what the user copies is announced without any clipboard request.
TEST_F(ServicoSessoesTeste, OVigiaAnunciaDesdeOPrimeiroHello) {
  auto area = std::make_shared<teste::EstadoAreaFalsa>();
  falsa.mesa.fabricaArea = [area] { return std::make_unique<teste::AreaTransferenciaFalsa>(area); };
  LimitesSessoes limites;
  limites.area.periodoVigia = 20ms;
  ServicoSessoes comVigia{ambiente, limites};
  teste::ConsoleWebrtc console({});
  conectarEm(comVigia, console, "sid-vigia");
  std::size_t vistas = 0;
  ASSERT_EQ(proxima(console, vistas)["t"], "info");

  console.enviarTexto("c", R"({"t":"hello"})");
  ASSERT_EQ(proxima(console, vistas)["t"], "info");
  area->copiarTexto("copiado depois do hello");
  EXPECT_EQ(proxima(console, vistas), json::parse(R"({"t":"cbt","text":"copiado depois do hello"})"));
}

struct CasoVideo {
  const char* nome;
  bool ofertaComVideo;
  const char* codec;  // of the offer's video section
  bool comVideo;
};

void PrintTo(const CasoVideo& c, std::ostream* os) { *os << c.nome; }

class VideoDaSessao : public ServicoSessoesTeste, public ::testing::WithParamInterface<CasoVideo> {};

// With video ready, an offer that takes it gets the shared track and the capture feeds the encoder;
// any other offer makes a session without video that works all the same.
TEST_P(VideoDaSessao, TrilhaSoParaQuemPedeVideo) {
  const CasoVideo& caso = GetParam();
  teste::CapturaLog log;
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  GuardaEscopo encerrar([&] { servico.encerrar(); });
  ligarVideo();
  teste::ConsoleWebrtc console({.video = caso.ofertaComVideo, .codecVideo = caso.codec});
  conectar(console, "sid-video");
  std::size_t vistas = 0;
  auto info = proxima(console, vistas);
  EXPECT_EQ(info["video"], caso.comVideo) << info;
  if (caso.comVideo) {
    EXPECT_TRUE(fonteVideo->esperar([&] { return !fonteVideo->oferecidos.empty(); }));
  } else {
    // The screen goes out as JPEG, and no encoder is started for it.
    EXPECT_FALSE(console.aguardarMensagens("tela", 1).empty());
    EXPECT_EQ(fonteVideo->numIniciados(), 0u);
  }
  const auto textos = log.textos();
  const bool falhouTrilha = std::any_of(textos.begin(), textos.end(), [](const std::string& t) {
    return t.starts_with("vídeo: AddTrack: ");
  });
  EXPECT_EQ(falhouTrilha, caso.ofertaComVideo && !caso.comVideo) << ::testing::PrintToString(textos);
}

INSTANTIATE_TEST_SUITE_P(Ofertas, VideoDaSessao,
                         ::testing::Values(CasoVideo{"comVideo", true, "VP8", true},
                                           CasoVideo{"semVideo", false, "VP8", false},
                                           CasoVideo{"videoSemVp8", true, "H264", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The encoder cannot start: video goes off for good, and a session that carries the track hears
// of it at its next info.
TEST_F(ServicoSessoesTeste, VideoDesligadoDepoisDaTrilhaInfoSemVideo) {
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  GuardaEscopo encerrar([&] { servico.encerrar(); });
  fonteVideo->falhaIniciar = "sem ffmpeg";
  ligarVideo();
  teste::ConsoleWebrtc console({.video = true});
  conectar(console);
  video.videoDisponivel.wait(true);
  std::size_t vistas = 0;
  proxima(console, vistas);
  console.enviarTexto("c", R"({"t":"hello","r":1})");
  auto info = proxima(console, vistas);
  EXPECT_EQ(info["t"], "info");
  EXPECT_EQ(info["video"], false);
  // The screen goes on as JPEG.
  EXPECT_FALSE(console.aguardarMensagens("tela", 1).empty());
}

// The console's picture-loss request reaches the encoder, which restarts for a key frame.
TEST_F(ServicoSessoesTeste, PedidoDeQuadroChaveDoConsoleReiniciaOCodificador) {
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  const auto vp8 = teste::quadrosVp8(30);
  std::size_t proximo = 0;              // the capture task's
  teste::EmpacotadorTeste empacotador;  // the capture task's
  // The capture task uses what this test made: it ends first.
  GuardaEscopo encerrar([&] { servico.encerrar(); });
  // The encoders' frames reach the console, so that it has a stream to ask a key frame of.
  fonteVideo->aoAceitar = [&](std::chrono::steady_clock::time_point captura) {
    video.enviarPacotes(empacotador.empacotar(vp8[proximo++ % vp8.size()], captura), captura);
  };
  ligarVideo();
  teste::ConsoleWebrtc console({.video = true});
  conectar(console);
  ASSERT_TRUE(console.aguardarQuadros(1));
  EXPECT_EQ(fonteVideo->numIniciados(), 1u);
  console.pedirQuadroChave();
  EXPECT_TRUE(fonteVideo->esperar([&] { return fonteVideo->iniciados.size() >= 2; }));
}

// Rate control runs with the track and reads the sessions' links: a viewer's loss lowers the rate.
TEST_F(ServicoSessoesTeste, ControleDeTaxaSegueOEnlaceDasSessoes) {
  teste::CapturaLog log;
  teste::TelaFalsa tela(320, 200);
  falsa.mesa.fabricaCaptura = [&] { return tela.criarCaptura(); };
  ligarVideo();
  ServicoSessoes comVideo{ambiente};
  GuardaEscopo encerrar([&] { comVideo.encerrar(); });
  teste::ConsoleWebrtc console({.video = true});
  conectarEm(comVideo, console, "sid-taxa");
  {
    std::lock_guard lk(comVideo.registro().muSessoes);
    ASSERT_EQ(comVideo.registro().sessoes.size(), 1u);
    Session& s = **comVideo.registro().sessoes.begin();
    s.perdaPct = 50;
    s.rrEm = agoraMs();
  }
  EXPECT_TRUE(log.esperarTexto("vídeo: 15 -> 10 quadros/s (internet congestionada)", 10s));
  EXPECT_EQ(valores.fpsVideo.load(), 10);
}

}  // namespace
}  // namespace quorva
