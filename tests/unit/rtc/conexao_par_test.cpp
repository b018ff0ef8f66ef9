/*
 * Tests a ConexaoPar, held by a LadoAgente, against a ConsoleWebrtc peer in the same process. The
 * Par fixture negotiates in its constructor, and abrir() then waits until the channels "c" and
 * "tela" are open on both sides. The tests cover message order and callback threads, size and
 * content limits, splitting long text into pieces of whole code points, and closing from outside a
 * callback, from inside one or from several threads. They also check that callbacks are released
 * on close, that malformed or out-of-order negotiation is refused, how STUN gathering times out,
 * and how the agent learns that the console left, with or without a goodbye.
 */
#include "rtc/conexao_par.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <iostream>

#include "base/tarefas.h"
#include "base/utf8.h"
#include "rtc/constantes_rtc.h"
#include "support/rtc/lado_agente.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/negociacao.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::ConsoleWebrtc;
using teste::LadoAgente;
using Mensagem = LadoAgente::Mensagem;

// Both sides connected, both channels open on both sides.
struct Par {
  // The console is built with an empty configuration; the agent's connection takes whatever
  // ConfigConexao the test passes.
  ConsoleWebrtc console{{}};
  LadoAgente agente;
  teste::Negociacao negociacao;

  // Members are built in declaration order, so console and agente both exist before the body runs
  // the negotiation. limiteColeta bounds how long candidate gathering is awaited. A failed
  // negotiation throws with the failure's text, so a test cannot start on a half-negotiated pair.
  explicit Par(const ConfigConexao& config = {}, std::chrono::milliseconds limiteColeta = 3s) : agente(config) {
    auto n = teste::negociar(console, *agente.pc, nullptr, limiteColeta);
    if (!n) throw std::runtime_error(n.falha().texto);
    negociacao = *n;
  }
  ::testing::AssertionResult abrir() {
    // Each label is checked on the console first and then through the agent's "aberto <label>"
    // event. The first side that times out ends the loop, and the failure names that side and the
    // label.
    for (const char* r : {"c", "tela"}) {
      if (!console.aguardarAberto(r)) return ::testing::AssertionFailure() << "console: " << r << " não abriu";
      if (!agente.aguardarEvento(std::string("aberto ") + r)) {
        return ::testing::AssertionFailure() << "agente: " << r << " não abriu";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// Builds a deterministic byte pattern where byte i is semente + 31*i modulo 256. For example, with
// semente 7, byte 1 is 38 and byte 9 is 286 mod 256 = 30, so a shifted or dropped byte changes the
// comparison.
std::vector<std::uint8_t> padrao(std::size_t n, std::uint8_t semente) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(semente + i * 31);
  return v;
}

// The answer must carry ICE candidates and a data-channel media section. On the agent, each
// channel must be handed over ("canal") before its open event.
TEST(ConexaoPar, CanaisAbremNosDoisLadosERespostaLevaCandidatos) {
  Par par;
  EXPECT_NE(par.negociacao.resposta.find("a=candidate:"), std::string::npos) << par.negociacao.resposta;
  EXPECT_NE(par.negociacao.resposta.find("m=application"), std::string::npos);
  ASSERT_TRUE(par.abrir());
  EXPECT_TRUE(par.agente.aguardarEstado(EstadoConexao::conectado));
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::conectado);

  // The agent's callbacks record events on another thread, so the recorded state is read under its
  // mutex.
  std::lock_guard l(par.agente.mu);
  for (const std::string r : {"c", "tela"}) {
    const auto canal = par.agente.eventos;
    const auto entregue = std::find(canal.begin(), canal.end(), "canal " + r);
    const auto aberto = std::find(canal.begin(), canal.end(), "aberto " + r);
    EXPECT_LT(entregue, aberto) << "the channel is handed over before its open event";
    EXPECT_EQ(par.agente.canais.at(r)->rotulo(), r);
    EXPECT_TRUE(par.agente.canais.at(r)->estaAberto());
  }
  // The first state change the agent saw is conectando.
  EXPECT_EQ(par.agente.estados.front(), EstadoConexao::conectando);
}

// With eco set, the agent's side sends every message back, so the same 40 messages are checked on
// both ends and in the order they were sent.
TEST(ConexaoPar, MensagensChegamEmOrdemNosDoisSentidosForaDasThreadsDoGStreamer) {
  Par par;
  par.agente.eco = true;
  ASSERT_TRUE(par.abrir());

  std::vector<Mensagem> enviadas;
  // The loop alternates 20 non-ASCII texts with 20 binary messages of 20 KiB each, so text and
  // binary share one ordered stream.
  for (int i = 0; i < 40; ++i) {
    if (i % 2 == 0) {
      enviadas.emplace_back("mensagem " + std::to_string(i) + " com acentuação");
    } else {
      enviadas.emplace_back(padrao(20 * 1024, static_cast<std::uint8_t>(i)));
    }
  }
  for (const auto& m : enviadas) {
    if (const auto* t = std::get_if<std::string>(&m)) {
      par.console.enviarTexto("c", *t);
    } else {
      par.console.enviarBinario("c", std::get<std::vector<std::uint8_t>>(m));
    }
  }
  // The test waits for the agent to receive everything before collecting the echoes, so a
  // shortfall is pinned on the incoming direction.
  ASSERT_TRUE(par.agente.aguardar([&] { return par.agente.mensagens["c"].size() == enviadas.size(); }));
  const auto devolvidas = par.console.aguardarMensagens("c", enviadas.size());

  std::lock_guard l(par.agente.mu);
  EXPECT_EQ(par.agente.mensagens["c"], enviadas);
  EXPECT_EQ(devolvidas, enviadas);
  EXPECT_TRUE(par.agente.mensagens["tela"].empty());
  EXPECT_FALSE(par.agente.sobreposicao);
  ASSERT_EQ(par.agente.threads.size(), 1u) << "every callback runs on the connection's own queue";
  // The single callback thread is not the test's thread.
  EXPECT_NE(*par.agente.threads.begin(), std::this_thread::get_id());
}

// A peer that sends faster than the callbacks take its messages cannot grow the agent's memory
// without end: past the connection's limit the connection is reported failed.
TEST(ConexaoPar, EnxurradaAlemDoLimiteFazAConexaoFalhar) {
  // The text callback blocks on a gate, so messages pile up in the connection's input queue. The
  // test then sends 200 more than kFilaEntradaConexao.
  Par par;
  ASSERT_TRUE(par.abrir());
  std::promise<void> portao;
  // A shared_future lets every blocked callback invocation wait on the same gate.
  auto aberto = portao.get_future().share();
  std::atomic<int> entregues{0};
  par.agente.canal("c")->aoTexto([&](std::string_view) {
    ++entregues;
    // The first delivered message parks here until the gate opens, holding every later one in the
    // queue.
    aberto.wait();
  });
  const int enviadas = static_cast<int>(kFilaEntradaConexao) + 200;
  for (int i = 0; i < enviadas; ++i) par.console.enviarTexto("c", "enxurrada " + std::to_string(i));
  // The state is known at once; the callback that reports it waits behind the queued messages.
  const auto limite = std::chrono::steady_clock::now() + 30s;
  // The state is polled every 20 ms for up to 30 s, because the state callback cannot run while
  // the queue is blocked.
  while (par.agente.pc->estado() != EstadoConexao::falhou && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::falhou);
  // Opening the gate drains the queued callbacks, after which the failed-state callback can
  // finally be delivered.
  portao.set_value();
  EXPECT_TRUE(par.agente.aguardarEstado(EstadoConexao::falhou, 30s));
  // The one in hand when the queue filled, and at most the limit behind it.
  EXPECT_LE(entregues.load(), static_cast<int>(kFilaEntradaConexao) + 1);
}

// Both 65536-byte messages, one binary and one text, are accepted and arrive as single messages.
TEST(ConexaoPar, MensagemDoTamanhoLimitePassaInteira) {
  Par par;
  ASSERT_TRUE(par.abrir());
  const std::vector<std::uint8_t> maxima = padrao(65536, 7);
  ASSERT_EQ(par.agente.canal("tela")->enviarBinario(maxima), Erro{});
  ASSERT_EQ(par.agente.canal("tela")->enviarTexto(std::string(65536, 'x')), Erro{});
  EXPECT_EQ(par.console.aguardarMensagens("tela", 2), (std::vector<Mensagem>{maxima, std::string(65536, 'x')}));
}

// Every byte of the text belongs to a whole code point.
bool utf8Valido(std::string_view s) {
  // The loop walks one code point at a time: lerCodePoint reports whether the sequence at offset i
  // is valid and how many bytes it takes. An empty string passes.
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint cp = lerCodePoint(s, i);
    if (!cp.valido) return false;
    i += cp.tamanho;
  }
  return true;
}

TEST(ConexaoPar, TextoLongoSaiEmPedacosDeCodePointsInteirosSemNadaNoMeio) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // "€" has 3 bytes and 65536 is not a multiple of 3: every 64 KiB boundary falls inside one.
  std::string longo;
  while (longo.size() < 1048577) longo += "€";
  const auto c = par.agente.canal("c");
  // Small texts from another thread meanwhile: none may land between the pieces of a long one.
  constexpr int kLongos = 3, kCurtos = 300;
  // A second thread sends 300 short texts while the long ones go out, to catch a short one
  // slipping between pieces.
  std::jthread curtos([&] {
    for (int i = 0; i < kCurtos; ++i) EXPECT_EQ(c->enviarTexto("curta " + std::to_string(i)), Erro{});
  });
  for (int i = 0; i < kLongos; ++i) ASSERT_EQ(c->enviarTexto(longo), Erro{});
  // The short-text sender is joined before the expected count is computed and awaited.
  curtos.join();

  // This is the ceiling of size/65535. 65535 is a multiple of 3, so full pieces end on whole "€"
  // characters. Here 16 pieces of 65535 bytes make 1048560 bytes, and the 17th piece holds the
  // last 18 bytes.
  const std::size_t porLongo = (longo.size() + 65534) / 65535;
  const auto recebidas = par.console.aguardarMensagens("c", kCurtos + kLongos * porLongo, 30s);
  ASSERT_EQ(recebidas.size(), kCurtos + kLongos * porLongo);
  std::string juntando;
  int inteiros = 0, curtasVistas = 0;
  for (const auto& m : recebidas) {
    const std::string& t = std::get<std::string>(m);
    if (t.starts_with("curta ")) {
      // A short text may only come between long texts, never while pieces are still being joined.
      EXPECT_TRUE(juntando.empty()) << "curta no meio de um texto longo, depois de " << juntando.size() << " bytes";
      // The short texts must also keep their sending order.
      EXPECT_EQ(t, "curta " + std::to_string(curtasVistas++));
      continue;
    }
    EXPECT_LE(t.size(), kMaxMensagemCanal);
    EXPECT_TRUE(utf8Valido(t));
    juntando += t;
    if (juntando.size() < longo.size()) {
      EXPECT_EQ(t.size(), 65535u);  // cut just before the "€" that crossed 64 KiB
      continue;
    }
    EXPECT_TRUE(juntando == longo);
    juntando.clear();
    ++inteiros;
  }
  EXPECT_EQ(inteiros, kLongos);
  EXPECT_EQ(curtasVistas, kCurtos);
}

// Each case pairs a readable name, a call that should be refused, and the exact failure text
// expected.
struct MensagemRecusada {
  std::string nome;
  std::function<Erro(CanalDados&)> enviar;
  std::string erro;
};

TEST(ConexaoPar, MensagensQueOWebrtcbinNaoEntregaSaoRecusadasSemEstragarOCanal) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // The cases cover binary one byte over 65536, text one byte over kMaxTextoCanal, text with an
  // embedded NUL, and empty messages of both kinds.
  const std::vector<MensagemRecusada> casos = {
      {"binário de 65537 bytes", [](CanalDados& c) { return c.enviarBinario(padrao(65537, 1)); },
       "mensagem de 65537 bytes excede o limite de 65536 bytes"},
      {"texto de 8 MiB + 1", [](CanalDados& c) { return c.enviarTexto(std::string(kMaxTextoCanal + 1, 'a')); },
       "mensagem de 8388609 bytes excede o limite de 8388608 bytes"},
      {"texto com byte nulo", [](CanalDados& c) { return c.enviarTexto(std::string("a\0b", 3)); },
       "mensagem de texto com byte nulo"},
      {"texto vazio", [](CanalDados& c) { return c.enviarTexto(""); }, "mensagem vazia não pode ser enviada"},
      {"binário vazio", [](CanalDados& c) { return c.enviarBinario({}); }, "mensagem vazia não pode ser enviada"},
  };
  const auto c = par.agente.canal("c");
  // An Erro holding a Falha with the expected text must come back for each case.
  for (const auto& caso : casos) EXPECT_EQ(caso.enviar(*c), Falha{caso.erro}) << caso.nome;
  // Nothing of the refused messages went out, and the channel still works.
  EXPECT_EQ(c->enviarTexto("depois"), Erro{});
  // Only "depois" arrives on the console, so none of the refused messages were partly sent.
  EXPECT_EQ(par.console.aguardarMensagens("c", 1), std::vector<Mensagem>{std::string("depois")});
  EXPECT_TRUE(c->estaAberto());
}

// 40 blocks of 60000 bytes, 2.4 MB in all, are queued back to back on "tela".
TEST(ConexaoPar, BufferedAmountCresceComARajadaEZeraQuandoTudoSaiu) {
  Par par;
  ASSERT_TRUE(par.abrir());
  const auto tela = par.agente.canal("tela");
  const auto bloco = padrao(60000, 3);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(tela->enviarBinario(bloco), Erro{});
  // The transport cannot take 2.4 MB at once: most of it is still waiting.
  EXPECT_GT(tela->bufferedAmount(), 60000u);
  EXPECT_EQ(par.console.aguardarMensagens("tela", 40).size(), 40u);
  // A message leaves the buffer before it reaches the transport, so all of it has left by now.
  EXPECT_EQ(tela->bufferedAmount(), 0u);
}

TEST(ConexaoPar, FecharUmCanalFechaOsDoisLados) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // Closed by the agent.
  const auto tela = par.agente.canal("tela");
  // The agent closes "tela"; the console must see it closed and the agent must get its own
  // "fechado" event.
  tela->fechar();
  EXPECT_TRUE(par.console.aguardarFechado("tela"));
  EXPECT_TRUE(par.agente.aguardarEvento("fechado tela"));
  EXPECT_FALSE(tela->estaAberto());
  EXPECT_EQ(tela->enviarTexto("x"), Falha{"canal fechado"});
  EXPECT_EQ(tela->bufferedAmount(), 0u);
  tela->fechar();  // again: nothing happens
  // Closed by the console.
  par.console.fecharCanal("c");
  EXPECT_TRUE(par.agente.aguardarEvento("fechado c"));
  EXPECT_FALSE(par.agente.canal("c")->estaAberto());

  std::lock_guard l(par.agente.mu);
  // The second fechar() added no second "fechado tela" event.
  EXPECT_EQ(std::count(par.agente.eventos.begin(), par.agente.eventos.end(), "fechado tela"), 1);
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::conectado) << "closing channels leaves the connection up";
}

// Counts how many callbacks still hold it, and says when the last one let go.
struct Sentinela {
  std::shared_ptr<int> marca;
  std::mutex mu;
  std::condition_variable cv;
  bool solta = false;

  Sentinela() {
    // The deleter captures this, so the Sentinela must outlive every copy. Each test declares it
    // before the objects that hold the callbacks.
    marca = std::shared_ptr<int>(new int(0), [this](int* p) {
      delete p;
      {
        std::lock_guard l(mu);
        solta = true;
      }
      cv.notify_all();
    });
  }
  bool aguardarSolta(std::chrono::milliseconds limite = 10s) {
    std::unique_lock l(mu);
    // Returns false if the last holder has not let go within limite.
    return cv.wait_for(l, limite, [&] { return solta; });
  }
};

TEST(ConexaoPar, FecharLiberaTudoEEncerraOsCanais) {
  Sentinela s;
  std::weak_ptr<ConexaoPar> fraca;
  std::weak_ptr<CanalDados> canalFraco;
  {
    Par par;
    ASSERT_TRUE(par.abrir());
    // Two callbacks each keep a copy of marca; the test's own copy is released right after.
    par.agente.pc->aoRelatorio([m = s.marca](const RelatorioRecepcao&, auto) {});
    par.agente.canal("c")->aoTexto([m = s.marca](std::string_view) {});
    s.marca.reset();
    fraca = par.agente.pc;
    canalFraco = par.agente.canal("c");

    par.agente.pc->fechar();
    // solta is read at once, without waiting, because fechar() called from outside a callback is
    // expected to return only after every callback is dropped.
    EXPECT_TRUE(s.solta) << "fechar() from outside a callback returns with every callback released";
    EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::fechado);
    const auto c = par.agente.canal("c");
    EXPECT_FALSE(c->estaAberto());
    EXPECT_EQ(c->enviarTexto("x"), Falha{"canal fechado"});
    EXPECT_EQ(c->bufferedAmount(), 0u);
    // After closing, negotiation calls report "conexão fechada", and waiting for candidates
    // returns false.
    EXPECT_EQ(par.agente.pc->aplicarOferta(par.negociacao.oferta), Falha{"conexão fechada"});
    EXPECT_EQ(par.agente.pc->descricaoLocal().erro(), Falha{"conexão fechada"});
    EXPECT_FALSE(par.agente.pc->aguardarCandidatos(10s));
    // A second fechar() on a closed connection must not fail or report anything new.
    par.agente.pc->fechar();
    // The console's channels end when the agent goes.
    EXPECT_TRUE(par.console.aguardarFechado("c"));
  }
  // Once Par is gone, no reference to the connection or the channel survives, including any held
  // by callbacks.
  EXPECT_TRUE(fraca.expired());
  EXPECT_TRUE(canalFraco.expired());
}

// The first channel to open closes the connection from inside its aoAbrir callback. Any callback
// that runs after that increments depois, which must stay zero.
TEST(ConexaoPar, FecharDeDentroDeUmCallbackNaoEntregaMaisNada) {
  Sentinela s;
  std::atomic<bool> fechou{false};
  std::atomic<int> depois{0};
  ConsoleWebrtc console({});
  auto pc = *ConexaoPar::criar({});
  pc->aoMudarEstado([m = s.marca, &depois, &fechou](EstadoConexao) {
    if (fechou) ++depois;
  });
  // The callbacks hold pc as a weak_ptr, so registering them does not make the connection own
  // itself.
  pc->aoCanal([m = s.marca, &depois, &fechou, fraca = std::weak_ptr<ConexaoPar>(pc)](const std::shared_ptr<CanalDados>& c) {
    if (fechou) ++depois;
    c->aoAbrir([m, &depois, &fechou, fraca] {
      // exchange lets only the first open close the connection; a second open arriving later
      // counts as a late delivery.
      if (fechou.exchange(true)) {
        ++depois;
        return;
      }
      if (auto pc = fraca.lock()) pc->fechar();
    });
    c->aoTexto([m, &depois](std::string_view) { ++depois; });
  });
  s.marca.reset();
  ASSERT_TRUE(teste::negociar(console, *pc).ok());
  ASSERT_TRUE(console.aguardarAberto("c"));
  ASSERT_TRUE(console.aguardarAberto("tela"));
  // These texts arrive after the agent started closing and must not reach aoTexto.
  console.enviarTexto("c", "tarde demais");
  console.enviarTexto("tela", "tarde demais");
  // The teardown ran on its own thread and let go of every callback: nothing can fire any more.
  ASSERT_TRUE(s.aguardarSolta());
  EXPECT_TRUE(fechou);
  EXPECT_EQ(depois, 0);
  EXPECT_EQ(pc->estado(), EstadoConexao::fechado);
}

TEST(ConexaoPar, FecharDeVariasThreadsAoMesmoTempo) {
  Par par;
  ASSERT_TRUE(par.abrir());
  std::vector<std::jthread> threads;
  // Eight threads call fechar() at once, while a text callback may also close it.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { par.agente.pc->fechar(); });
  par.agente.canal("c")->aoTexto([pc = std::weak_ptr<ConexaoPar>(par.agente.pc)](std::string_view) {
    if (auto p = pc.lock()) p->fechar();
  });
  // Destroying the jthreads joins them, so every fechar() has returned before the state is
  // checked.
  threads.clear();
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::fechado);
}

TEST(ConexaoPar, DestruirSemFecharLibera) {
  Par par;
  ASSERT_TRUE(par.abrir());
  const std::weak_ptr<ConexaoPar> fraca = par.agente.pc;
  // Dropping the agent's pointer must destroy the connection without fechar(), and the console
  // then sees both channels close.
  par.agente.pc.reset();
  EXPECT_TRUE(fraca.expired());
  EXPECT_TRUE(par.console.aguardarFechado("c"));
  EXPECT_TRUE(par.console.aguardarFechado("tela"));
}

class OfertaMalformada : public ::testing::TestWithParam<std::string> {};

// A refused offer leaves the connection with no applied offer, so creating an answer is still
// refused.
TEST_P(OfertaMalformada, VoltaComoErroSemDerrubarNada) {
  auto pc = *ConexaoPar::criar({});
  const auto erro = pc->aplicarOferta(GetParam());
  ASSERT_TRUE(erro);
  EXPECT_FALSE(erro->texto.empty());
  EXPECT_EQ(pc->criarResposta(), Falha{"a resposta precisa de uma oferta aplicada"});
  pc->fechar();
}

// The inputs are empty, plain garbage, a version line only, raw bytes including NUL and 0xff, and
// a session with a single video media line.
INSTANTIATE_TEST_SUITE_P(
    Tabela, OfertaMalformada,
    ::testing::Values(std::string(), std::string("lixo"), std::string("v=0\r\n"), std::string("\x01\x02\x00\xff", 4),
                      std::string("v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n")));

TEST(ConexaoPar, OfertaSemImpressaoDigitalVoltaComOErroDoWebrtcbin) {
  ConsoleWebrtc console({});
  std::string oferta = console.criarOferta();
  // Each pass searches from the start again after erasing a whole line with its newline. A last
  // line with no '\n' would make the count wrap to a huge value, so erase simply clears to the
  // end.
  for (auto p = oferta.find("a=fingerprint:"); p != std::string::npos; p = oferta.find("a=fingerprint:")) {
    oferta.erase(p, oferta.find('\n', p) + 1 - p);
  }
  auto pc = *ConexaoPar::criar({});
  EXPECT_EQ(pc->aplicarOferta(oferta), Falha{"descrição remota recusada: No fingerprint lines in sdp for media 0"});
}

// An answer before any offer, a second offer and a second answer are each refused with their own
// text.
TEST(ConexaoPar, PassosForaDeOrdemSaoRecusados) {
  ConsoleWebrtc console({});
  auto pc = *ConexaoPar::criar({});
  EXPECT_EQ(pc->criarResposta(), Falha{"a resposta precisa de uma oferta aplicada"});
  const std::string oferta = console.criarOferta();
  ASSERT_EQ(pc->aplicarOferta(oferta), Erro{});
  EXPECT_EQ(pc->aplicarOferta(oferta), Falha{"a oferta já foi aplicada"});
  ASSERT_EQ(pc->criarResposta(), Erro{});
  EXPECT_EQ(pc->criarResposta(), Falha{"a resposta já foi criada"});
}

// A UDP socket on loopback that never answers: a STUN server that makes gathering hang.
class StunMudo {
 public:
  // With sin_port left at zero, the kernel picks a free port, and getsockname reads back the port
  // it chose.
  StunMudo() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      throw std::runtime_error("socket UDP");
    }
    // The port is stored in host byte order, ready for url().
    porta_ = ntohs(a.sin_port);
  }
  ~StunMudo() { ::close(fd_); }
  std::string url() const { return "stun:127.0.0.1:" + std::to_string(porta_); }

 private:
  int fd_;
  int porta_ = 0;
};

TEST(ConexaoPar, ColetaQueNaoTerminaAindaDaRespostaComOsCandidatosAchados) {
  StunMudo stun;
  // Gathering is capped at 500 ms; the Par constructor must take at least that long, since the
  // dead STUN server keeps gathering open.
  const auto limite = 500ms;
  const auto inicio = std::chrono::steady_clock::now();
  Par par({.stun = {stun.url()}}, limite);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, limite);
  EXPECT_FALSE(par.negociacao.coletaCompleta);
  // The answer still carries the host candidates found before the limit, and they are enough to
  // open the channels.
  EXPECT_NE(par.negociacao.resposta.find("typ host"), std::string::npos) << par.negociacao.resposta;
  EXPECT_TRUE(par.abrir());
}

TEST(ConexaoPar, PrimeiroServidorStunInvalidoImpedeACriacao) {
  // A "turn:" URL in the first position fails creation with the URL in the message.
  const auto pc = ConexaoPar::criar({.stun = {"turn:127.0.0.1:3478"}});
  ASSERT_FALSE(pc.ok());
  EXPECT_EQ(pc.falha(), Falha{"servidor STUN inválido: turn:127.0.0.1:3478"});
  // Only the first one is used; the others are not even read.
  EXPECT_TRUE(ConexaoPar::criar({.stun = {"stun:127.0.0.1:3478", "lixo"}}).ok());
}

// Elapsed time since inicio, truncated to whole milliseconds.
std::chrono::milliseconds desde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
}

TEST(ConexaoPar, ConsoleQueSomeSemAvisoTerminaEmFalha) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // The console acknowledges the channels' set-up at most 200 ms after it opened them; once it has,
  // the agent owes it nothing and sends it nothing.
  std::this_thread::sleep_for(1s);
  const auto inicio = std::chrono::steady_clock::now();
  par.console.parar();
  // Only ICE can tell: keepalives that need a reply stop getting one, and ICE gives up after tens of
  // seconds.
  ASSERT_TRUE(par.agente.aguardarEstado(EstadoConexao::falhou, 120s));
  // The failure must come from ICE giving up, which takes more than 30 s.
  EXPECT_GT(desde(inicio), 30s);
}

// Records the value as a gtest property for the XML report and also prints it.
void relatar(const std::string& o, std::chrono::milliseconds t) {
  ::testing::Test::RecordProperty(o, std::to_string(t.count()));
  std::cout << "[ medido   ] " << o << ": " << t.count() << " ms\n";
}

// A message on the agent's side of a channel every `periodo`, as a session's statistics send.
class Tique {
 public:
  // The thread sends "tique", then sleeps for periodo, and stops once dormirOuParar returns true.
  // Send errors are ignored because the channel may already be closed. Destroying the jthread
  // requests stop and joins, so sending stops when the Tique goes out of scope.
  Tique(std::shared_ptr<CanalDados> canal, std::chrono::milliseconds periodo)
      : t_([canal = std::move(canal), periodo](std::stop_token parar) {
          do {
            [[maybe_unused]] const Erro e = canal->enviarTexto("tique");
          } while (!dormirOuParar(parar, periodo));
        }) {}

 private:
  std::jthread t_;
};

// nome labels the case in output and in generated test names; despedida selects what the console
// sends when it leaves.
struct Adeus {
  const char* nome;
  ConsoleWebrtc::Despedida despedida;
  friend void PrintTo(const Adeus& a, std::ostream* os) { *os << a.nome; }
};

class AdeusDoConsole : public ::testing::TestWithParam<Adeus> {};

// A browser that closes its peer connection (or its tab) without closing the channels: the agent
// learns it from the goodbye alone, well before ICE would give up.
TEST_P(AdeusDoConsole, ConexaoFechadaEmMenosDeUmSegundo) {
  Par par;
  ASSERT_TRUE(par.abrir());
  ASSERT_TRUE(par.agente.aguardarEstado(EstadoConexao::conectado));
  const auto inicio = std::chrono::steady_clock::now();
  par.console.despedir(GetParam().despedida);
  // Whatever the goodbye, the agent must reach fechado within 3 s.
  ASSERT_TRUE(par.agente.aguardarEstado(EstadoConexao::fechado, 3s));
  relatar(std::string("adeus do console (") + GetParam().nome + ") até \"closed\"", desde(inicio));
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::fechado);

  // Closing then waits for nothing from a peer that left.
  const auto fechamento = std::chrono::steady_clock::now();
  par.agente.pc->fechar();
  // Because the peer is gone, closing must finish within kLimiteFechamentoCanais.
  EXPECT_LT(desde(fechamento), kLimiteFechamentoCanais);
  std::lock_guard l(par.agente.mu);
  // fechado was reported exactly once and was the last state.
  EXPECT_EQ(std::count(par.agente.estados.begin(), par.agente.estados.end(), EstadoConexao::fechado), 1);
  EXPECT_EQ(par.agente.estados.back(), EstadoConexao::fechado);
}

// Each case covers a different part of the goodbye: both parts, only the SCTP abort, or only the
// DTLS close notify. The name generator uses nome, so names must be valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Tabela, AdeusDoConsole,
                         ::testing::Values(Adeus{"abortoECloseNotify", {.abortarSctp = true, .fecharDtls = true}},
                                           Adeus{"soAbortoSctp", {.abortarSctp = true, .fecharDtls = false}},
                                           Adeus{"soCloseNotify", {.abortarSctp = false, .fecharDtls = true}}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(ConexaoPar, ConsoleQueSomeEnquantoOAgenteEnviaFalhaEmSegundos) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // Sending every 2 s gives the agent messages whose replies stop once the console goes silent.
  Tique tique(par.agente.canal("c"), 2s);
  // At least one tick must arrive first, so the link is known to carry traffic before the console
  // stops.
  ASSERT_FALSE(par.console.aguardarMensagens("c", 1).empty());
  const auto inicio = std::chrono::steady_clock::now();
  par.console.parar();
  ASSERT_TRUE(par.agente.aguardarEstado(EstadoConexao::falhou, 20s)) << "ICE alone takes about 50 s";
  const auto decorrido = desde(inicio);
  relatar("console sumido até \"failed\"", decorrido);
  // Not before the messages sent to it have gone unanswered for the whole wait.
  EXPECT_GE(decorrido, kSilencioPar);
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::falhou);
}

TEST(ConexaoPar, ConsoleMudoPorQuatroSegundosContinuaConectado) {
  Par par;
  ASSERT_TRUE(par.abrir());
  // With ticks every second, about four in a row go unanswered while the console is muted.
  Tique tique(par.agente.canal("c"), 1s);
  // An outage of the console's side of the link: every answer the agent waits for is lost, several
  // times in a row.
  par.console.calar(true);
  std::this_thread::sleep_for(4s);
  par.console.calar(false);
  par.console.enviarTexto("c", "voltei");
  // The console's "voltei" reaching the agent shows the link recovered; no failed state may have
  // been recorded in the meantime.
  ASSERT_TRUE(par.agente.aguardar([&] {
    const auto& m = par.agente.mensagens["c"];
    return std::find(m.begin(), m.end(), Mensagem(std::string("voltei"))) != m.end();
  }));
  std::lock_guard l(par.agente.mu);
  EXPECT_EQ(std::count(par.agente.estados.begin(), par.agente.estados.end(), EstadoConexao::falhou), 0);
  EXPECT_EQ(par.agente.pc->estado(), EstadoConexao::conectado);
}

}  // namespace
}  // namespace quorva
