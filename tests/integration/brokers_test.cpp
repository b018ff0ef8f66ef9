// Broker links against real mosquitto brokers over TLS.
#include "signal/brokers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/posix/descritor.h"
#include "base/vagas_mensagens.h"
#include "support/captura_log.h"
#include "support/console_teste.h"
#include "support/envelope_console.h"
#include "support/mosquitto_teste.h"
#include "support/signal/tratador_retido.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::CapturaLog;
using teste::ConsoleTeste;
using teste::MosquittoTeste;
using teste::TratadorRetido;

constexpr auto kPrazo = 10s;
// Computer topic of the ID below (checked against the console's own derivation in the suite).
constexpr std::string_view kId = "PC-7F3A9C21";
const std::string kTopico = "qrv6ba3c61fef75fca8fe9cbf23fae3bc";

std::string conectado(const MosquittoTeste& b) { return "broker conectado: " + b.url(); }

// The broker's own account of each agent connection: "<client id> (p2, c1, k30)" is the id, the
// protocol (p2: MQTT 3.1.1), clean session and keep-alive it was given.
std::vector<std::string> conexoesDoAgente(const MosquittoTeste& b) {
  std::vector<std::string> r;
  std::istringstream saida(b.saida());
  for (std::string linha; std::getline(saida, linha);) {
    const auto i = linha.find(" as qrva-");
    if (linha.find("New client connected") != std::string::npos && i != std::string::npos)
      r.push_back(linha.substr(i + 4, linha.find_last_of(')') - i - 3));
  }
  return r;
}

// The agent's side: limiter, intake and links, with runSignal on its own thread.
struct AgenteTeste {
  explicit AgenteTeste(std::vector<std::string> urls) : brokers(std::move(urls), entrada) {}
  // The task (last member) stops first; held handler calls must be let go for runSignal to return.
  ~AgenteTeste() { tratador.liberar(); }
  void iniciar() {
    tarefa = std::jthread([this](std::stop_token parar) { brokers.runSignal(parar, kTopico, tratador.tratador()); });
  }
  // Call after "broker conectado:". Once the broker has taken the subscription, a message the agent
  // sends itself comes back to it. Paho runs the connection callback (log line, then subscription
  // request) under the client lock its publish also takes, so this message leaves after the
  // request and the broker handles them in that order.
  void esperarAssinatura(const std::string& sonda) {
    ASSERT_EQ(brokers.publish(kTopico, sonda), std::nullopt);
    ASSERT_TRUE(tratador.esperarPayload(sonda, kPrazo)) << sonda;
  }
  // Starts, and waits until the link to broker is up and subscribed.
  void iniciarEAssinar(CapturaLog& log, const MosquittoTeste& broker, const std::string& sonda) {
    iniciar();
    ASSERT_TRUE(log.esperarTexto(conectado(broker), kPrazo)) << broker.saida();
    esperarAssinatura(sonda);
  }

  TratadorRetido tratador{false};
  VagasMensagens vagas;
  EntradaMensagens entrada{vagas};
  LigacoesBrokers brokers;
  std::jthread tarefa;
};

class Brokers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The agent uses the platform's trust store, which OpenSSL lets this variable stand for.
    ::setenv("SSL_CERT_FILE", MosquittoTeste::arquivoCA().c_str(), 1);
    ASSERT_EQ(teste::topicoConsole(kId), "radiruzizo/v1/" + kTopico + "/s");
  }

  static std::string topicoConsole() { return teste::topicoConsole(kId); }
};

TEST_F(Brokers, UmForaDoArOutroEntregaNosDoisSentidos) {
  CapturaLog log;
  MosquittoTeste vivo;
  MosquittoTeste morto(MosquittoTeste::Partida::depois);
  AgenteTeste agente({morto.url(), vivo.url()});
  agente.iniciar();
  ASSERT_TRUE(log.esperarTexto(conectado(vivo), kPrazo)) << vivo.saida();
  agente.esperarAssinatura("sonda");
  EXPECT_EQ(agente.brokers.brokersUp(), 1);

  ConsoleTeste console(vivo.url(), MosquittoTeste::arquivoCA());
  console.assinar(topicoConsole());
  const teste::ChaveConsole chave{1, 2, 3};
  const std::string resposta = teste::selarConsole(chave, {{"t", "answer"}, {"from", "a"}, {"sid", "s1"}, {"ts", 5}});
  EXPECT_EQ(agente.brokers.publish(kTopico, resposta), std::nullopt);
  EXPECT_EQ(console.receber(kPrazo), resposta);

  const std::string oferta = teste::selarConsole(
      chave, {{"t", "offer"}, {"from", "v"}, {"sid", "s2"}, {"ts", 6}, {"sdp", "v=0"}, {"pw", "x"}});
  console.publicar(topicoConsole(), oferta);
  console.publicar(topicoConsole(), "texto cru ção");
  EXPECT_TRUE(agente.tratador.esperarPayload("texto cru ção", kPrazo));
  EXPECT_EQ(agente.tratador.recebidos(), (std::vector<std::string>{"sonda", resposta, oferta, "texto cru ção"}));
  EXPECT_EQ(teste::abrirConsole(chave, agente.tratador.recebidos()[2]),
            R"({"t":"offer","from":"v","sid":"s2","ts":6,"sdp":"v=0","pw":"x"})");
}

TEST_F(Brokers, SemBrokerNoArPublishFalha) {
  MosquittoTeste a(MosquittoTeste::Partida::depois);
  MosquittoTeste b(MosquittoTeste::Partida::depois);
  {
    AgenteTeste agente({a.url(), b.url()});
    const Erro antes = agente.brokers.publish(kTopico, "x");
    ASSERT_TRUE(antes.has_value());
    EXPECT_EQ(antes->texto, "nenhum broker conectado");
    agente.iniciar();
    const Erro depois = agente.brokers.publish(kTopico, "x");
    ASSERT_TRUE(depois.has_value());
    EXPECT_EQ(depois->texto, "nenhum broker conectado");
    EXPECT_EQ(agente.brokers.brokersUp(), 0);
  }
}

TEST_F(Brokers, BrokerReiniciadoReconectaEReassina) {
  CapturaLog log;
  MosquittoTeste broker;
  AgenteTeste agente({broker.url()});
  ASSERT_NO_FATAL_FAILURE(agente.iniciarEAssinar(log, broker, "antes"));

  broker.parar();
  ASSERT_TRUE(log.esperarTexto("broker perdido: " + broker.url() + " conexão perdida", kPrazo));
  EXPECT_EQ(agente.brokers.brokersUp(), 0);
  EXPECT_EQ(agente.brokers.publish(kTopico, "x"), Falha{"nenhum broker conectado"});

  broker.iniciar();
  ASSERT_TRUE(log.esperarTexto(conectado(broker), kPrazo, 2)) << broker.saida();
  agente.esperarAssinatura("depois");
  EXPECT_EQ(agente.brokers.brokersUp(), 1);
  ConsoleTeste console(broker.url(), MosquittoTeste::arquivoCA());
  console.publicar(topicoConsole(), "do console");
  EXPECT_TRUE(agente.tratador.esperarPayload("do console", kPrazo));

  // Both connections with the same client id, "qrva-" and 12 lowercase hex characters.
  const auto conexoes = conexoesDoAgente(broker);
  ASSERT_EQ(conexoes.size(), 2u) << broker.saida();
  EXPECT_EQ(conexoes[0], conexoes[1]);
  const std::string id = conexoes[0].substr(0, conexoes[0].find(' '));
  EXPECT_EQ(id.size(), 17u) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 5), std::string::npos) << id;
  EXPECT_EQ(conexoes[0].substr(id.size()), " (p2, c1, k30)");
}

// A listener that accepts one connection and drops it, so the test knows the first attempt was
// made (and failed) before the real broker takes the port.
class RecusaUmaVez {
 public:
  explicit RecusaUmaVez(int porta) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int sim = 1;
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_.get(), 4) != 0)
      throw std::runtime_error("bind");
  }
  bool esperarTentativa(std::chrono::milliseconds limite) {
    pollfd p{fd_.get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limite.count())) != 1) return false;
    Descritor(::accept(fd_.get(), nullptr, nullptr)).fechar();
    return true;
  }

 private:
  Descritor fd_;
};

TEST_F(Brokers, PrimeiraConexaoRepetidaACada10Segundos) {
  CapturaLog log;
  MosquittoTeste broker(MosquittoTeste::Partida::depois);
  AgenteTeste agente({broker.url()});
  std::chrono::steady_clock::time_point falhou;
  {
    RecusaUmaVez recusa(broker.portaTls());
    agente.iniciar();
    ASSERT_TRUE(recusa.esperarTentativa(kPrazo));
    falhou = std::chrono::steady_clock::now();
  }
  broker.iniciar();
  ASSERT_TRUE(log.esperarTexto(conectado(broker), 15s)) << broker.saida();
  const auto depois = std::chrono::steady_clock::now() - falhou;
  // The broker was ready long before: only the 10-second retry can have brought the link up.
  EXPECT_GE(depois, 9500ms);
  agente.esperarAssinatura("sonda");
  for (const auto& t : log.textos()) EXPECT_FALSE(t.starts_with("broker perdido:")) << t;
}

TEST_F(Brokers, EnxurradaAlemDasOitoVagasEDescartadaEAvisada) {
  CapturaLog log;
  MosquittoTeste broker;
  AgenteTeste agente({broker.url()});
  ASSERT_NO_FATAL_FAILURE(agente.iniciarEAssinar(log, broker, "sonda"));
  agente.entrada.aguardarTratamentos();
  agente.tratador.reter();

  // 8 held by the handler, then 101 dropped: the last message is the 101st drop, whose notice
  // tells that every message has gone through the intake.
  ConsoleTeste console(broker.url(), MosquittoTeste::arquivoCA());
  for (int i = 0; i < 109; ++i) console.publicar(topicoConsole(), "m" + std::to_string(i));
  ASSERT_TRUE(log.esperarTexto("mensagens descartadas por excesso de carga (101 até agora)", kPrazo));
  EXPECT_EQ(agente.entrada.descartadas(), 101u);

  std::vector<std::string> avisos;
  for (auto& t : log.textos())
    if (t.starts_with("mensagens descartadas")) avisos.push_back(t);
  EXPECT_EQ(avisos, (std::vector<std::string>{
                        "mensagens descartadas por excesso de carga (1 até agora)",
                        "mensagens descartadas por excesso de carga (51 até agora)",
                        "mensagens descartadas por excesso de carga (101 até agora)",
                    }));
  // The first eight got the slots; the workers may start them in any order.
  ASSERT_TRUE(agente.tratador.esperarChamadas(9, kPrazo));
  EXPECT_THAT(agente.tratador.recebidos(),
              ::testing::UnorderedElementsAre("sonda", "m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"));

  agente.tratador.liberar();
  agente.entrada.aguardarTratamentos();
  console.publicar(topicoConsole(), "de novo");
  EXPECT_TRUE(agente.tratador.esperarPayload("de novo", kPrazo));
}

TEST_F(Brokers, PayloadAlemDe256KiBEDescartado) {
  CapturaLog log;
  MosquittoTeste broker;
  AgenteTeste agente({broker.url()});
  ASSERT_NO_FATAL_FAILURE(agente.iniciarEAssinar(log, broker, "sonda"));
  ConsoleTeste console(broker.url(), MosquittoTeste::arquivoCA());
  const std::string noLimite(256 * 1024, 'a');
  console.publicar(topicoConsole(), std::string(256 * 1024 + 1, 'b'));
  console.publicar(topicoConsole(), noLimite);
  console.publicar(topicoConsole(), "depois");
  ASSERT_TRUE(agente.tratador.esperarPayload("depois", kPrazo));
  agente.entrada.aguardarTratamentos();
  // By size, so that a failure does not print a quarter of a megabyte.
  std::vector<std::size_t> tamanhos;
  for (const auto& p : agente.tratador.recebidos()) tamanhos.push_back(p.size());
  EXPECT_THAT(tamanhos, ::testing::UnorderedElementsAre(5u, noLimite.size(), 6u));
  EXPECT_EQ(agente.entrada.descartadas(), 0u);
}

// The server certificate is checked: against the trust store and against the host name.
struct CasoRecusa {
  const char* nome;
  bool confiarNaCA;
  MosquittoTeste::Certificado certificado;
  std::string_view sinalNoBroker;  // what the broker notes when the client walks away
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class RecusaDoCertificado : public Brokers, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaDoCertificado, LigacaoNuncaSobe) {
  const CasoRecusa& caso = GetParam();
  CapturaLog log;
  MosquittoTeste broker(MosquittoTeste::Partida::agora, caso.certificado);
  const int antes = broker.contarSaida(caso.sinalNoBroker);
  ::setenv("SSL_CERT_FILE", caso.confiarNaCA ? MosquittoTeste::arquivoCA().c_str() : "/dev/null", 1);
  {
    AgenteTeste agente({broker.url()});
    agente.iniciar();
    EXPECT_TRUE(broker.esperarSaida(caso.sinalNoBroker, antes + 1, kPrazo)) << broker.saida();
    EXPECT_EQ(agente.brokers.brokersUp(), 0);
  }
  ::setenv("SSL_CERT_FILE", MosquittoTeste::arquivoCA().c_str(), 1);
  EXPECT_EQ(conexoesDoAgente(broker), std::vector<std::string>{});
  for (const auto& t : log.textos()) EXPECT_FALSE(t.starts_with("broker conectado:")) << t;
}

INSTANTIATE_TEST_SUITE_P(
    Tls, RecusaDoCertificado,
    ::testing::Values(CasoRecusa{"CADesconhecida", false, MosquittoTeste::Certificado::localhost, "unknown ca"},
                      CasoRecusa{"OutroNome", true, MosquittoTeste::Certificado::outroNome, "closed its connection"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
