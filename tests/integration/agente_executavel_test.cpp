// The agent executable in its "run" role, through a real broker: how it stops, and what offers that
// never connect leave behind in the process.
#include <signal.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "base/base64.h"
#include "base/data_hora.h"
#include "core/senha.h"
#include "session/limites_sessoes.h"
#include "support/arquivos.h"
#include "support/console_teste.h"
#include "support/envelope_console.h"
#include "support/mosquitto_teste.h"
#include "support/pasta_temporaria.h"
#include "support/janelas_x11.h"
#include "support/processo_teste.h"
#include "support/processos_vivos.h"
#include "support/rtc/console_webrtc.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using Relogio = std::chrono::steady_clock;

constexpr char kId[] = "0123456789abcdef";
constexpr char kSenha[] = "Senha-Certa1";

long long ms(Relogio::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

struct Recursos {
  std::size_t threads = 0;
  std::size_t descritores = 0;
};

std::size_t entradas(const std::filesystem::path& pasta) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pasta)) ++n;
  return n;
}

class AgenteExecutavel : public ::testing::Test {
 protected:
  AgenteExecutavel() {
    for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<unsigned char>(i * 5 + 3);
    std::filesystem::create_directories(programa);
    std::filesystem::copy_file(QUORVA_AGENT_EXE, exe);
    escreverPrivado("config.json", json{{"id", kId}, {"key", base64Padrao(chave)}, {"name", "PC1"},
                                        {"pw", hashPW(kId, kSenha)}}
                                       .dump());
    escreverPrivado("implantacao.json", json{{"brokers", {broker.url()}}, {"stun", json::array()}}.dump());
  }

  void escreverPrivado(const std::string& nome, const std::string& texto) {
    teste::escreverArquivo(programa / nome, texto);
    std::filesystem::permissions(programa / nome,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // Starts the agent (on `display`, or on none) and waits until the broker has its subscription; the
  // console joins the topic.
  void iniciar(const std::string& display = {}) {
    std::vector<std::string> argv{"env", "-u", "DISPLAY", "TMPDIR=" + pasta.caminho().string(),
                                  "ProgramData=" + (pasta / "ProgramData").string(),
                                  "SSL_CERT_FILE=" + teste::MosquittoTeste::arquivoCA().string()};
    if (!display.empty()) argv.push_back("DISPLAY=" + display);
    argv.insert(argv.end(), {exe.string(), "run"});
    agente = std::make_unique<teste::ProcessoTeste>(argv, pasta / "saida.txt");
    ASSERT_TRUE(broker.esperarSaida(" 0 " + teste::topicoConsole(kId), 1, 15s)) << broker.saida() << log();
    console = std::make_unique<teste::ConsoleTeste>(broker.url(), teste::MosquittoTeste::arquivoCA());
    console->assinar(teste::topicoConsole(kId));
  }

  // Publishes an offer; its answer's SDP, or nothing once the agent logged the offer as dropped or
  // the time ran out.
  std::optional<std::string> ofertar(const std::string& sid, const std::string& sdp) {
    console->publicar(teste::topicoConsole(kId),
                      teste::selarConsole(chave, ordered_json{{"t", "offer"}, {"from", "v"}, {"sid", sid},
                                                              {"ts", agoraMs()}, {"sdp", sdp}, {"name", "tec"},
                                                              {"pw", kSenha}}));
    const std::string descartada =
        " oferta descartada: limite de " + std::to_string(kMaximoSessoes) + " sessões atingido ";
    const auto fim = Relogio::now() + 15s;
    while (Relogio::now() < fim) {
      if (auto p = console->receber(50ms)) {
        auto texto = teste::abrirConsole(chave, *p);
        if (!texto) continue;
        const json m = json::parse(*texto);
        if (m["t"] == "answer" && m["sid"] == sid) return m["sdp"].get<std::string>();
      }
      if (log().find(descartada + sid + "\n") != std::string::npos) return std::nullopt;
    }
    ADD_FAILURE() << "nem resposta nem descarte para " << sid << "\n" << log();
    return std::nullopt;
  }

  // A console with both channels open on the agent.
  void conectar(teste::ConsoleWebrtc& webrtc, const std::string& sid) {
    auto resposta = ofertar(sid, webrtc.criarOferta());
    ASSERT_TRUE(resposta) << log();
    ASSERT_EQ(webrtc.aplicarResposta(*resposta), "");
    ASSERT_TRUE(webrtc.aguardarAberto("c"));
    ASSERT_TRUE(webrtc.aguardarAberto("tela"));
  }

  // What the agent wrote to its standard output and error.
  std::string saida() const { return teste::lerArquivo(pasta / "saida.txt"); }
  std::string log() const {
    std::error_code e;
    if (!std::filesystem::exists(programa / "agent.log", e)) return {};
    return teste::lerArquivo(programa / "agent.log");
  }
  std::size_t contarNoLog(std::string_view trecho) const {
    const std::string texto = log();
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
  }
  // Waits for a text in agent.log, which another process writes: read again every 10 ms.
  bool esperarLog(std::string_view trecho, std::chrono::milliseconds limite) const {
    const auto fim = Relogio::now() + limite;
    while (log().find(trecho) == std::string::npos) {
      if (Relogio::now() >= fim) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  json status() const {
    return json::parse(teste::lerArquivo(pasta / "ProgramData" / "RadiruZizoAccess" / "status.json"));
  }
  // status.json is replaced every 3 seconds; read again every 50 ms.
  bool esperarStatus(int sessoes, int brokers, std::chrono::milliseconds limite) const {
    const auto fim = Relogio::now() + limite;
    for (;;) {
      std::error_code e;
      if (std::filesystem::exists(pasta / "ProgramData" / "RadiruZizoAccess" / "status.json", e)) {
        const json s = status();
        if (s["sessions"] == sessoes && s["brokers"] == brokers) return true;
      }
      if (Relogio::now() >= fim) return false;
      std::this_thread::sleep_for(50ms);
    }
  }

  Recursos recursos() const {
    const auto proc = std::filesystem::path("/proc") / std::to_string(agente->pid());
    return {entradas(proc / "task"), entradas(proc / "fd")};
  }

  teste::PastaTemporaria pasta;
  teste::MosquittoTeste broker;
  teste::ChaveConsole chave{};
  const std::filesystem::path programa = pasta / "programa";
  const std::filesystem::path exe = programa / "quorva-agent";
  std::unique_ptr<teste::ProcessoTeste> agente;
  std::unique_ptr<teste::ConsoleTeste> console;
};

TEST_F(AgenteExecutavel, SigtermFechaAsSessoesDeixaOStatusFinalESaiComZero) {
  iniciar();
  teste::ConsoleWebrtc webrtc({});
  conectar(webrtc, "s-sigterm");
  ASSERT_TRUE(esperarStatus(1, 1, 10s)) << status();

  const auto t0 = Relogio::now();
  agente->sinalizar(SIGTERM);
  const auto codigo = agente->aguardarAte(10s);
  const auto passou = Relogio::now() - t0;
  ASSERT_TRUE(codigo) << log();
  EXPECT_EQ(*codigo, 0) << log() << saida();
  EXPECT_LT(passou, 2s);
  std::cout << "[ medida ] do SIGTERM à saída: " << ms(passou) << " ms\n";
  // The console learned it from the agent, long before ICE could have given up.
  EXPECT_TRUE(webrtc.aguardarFechado("c", 1s));
  EXPECT_TRUE(webrtc.aguardarFechado("tela", 1s));
  EXPECT_NE(log().find(" agente parando: sinal SIGTERM\n"), std::string::npos) << log();
  const json s = status();
  EXPECT_EQ(s["sessions"], 0) << s;
  EXPECT_EQ(s["brokers"], 0) << s;
  ASSERT_TRUE(s["history"].is_array()) << s;
  EXPECT_TRUE(s["history"][0].get<std::string>().ends_with("suporte desconectou")) << s;
}

TEST_F(AgenteExecutavel, SegundoSinalTerminaNaHora) {
  iniciar();
  teste::ConsoleWebrtc webrtc({});
  conectar(webrtc, "s-some");
  // The console vanishes without a word: closing its session then waits a second for a reply that
  // never comes, which keeps the orderly stop going while the second signal arrives.
  webrtc.parar();
  agente->sinalizar(SIGTERM);
  ASSERT_TRUE(esperarLog(" agente parando: sinal SIGTERM\n", 5s)) << log();
  const auto t0 = Relogio::now();
  agente->sinalizar(SIGINT);
  const auto codigo = agente->aguardarAte(10s);
  ASSERT_TRUE(codigo) << log();
  std::cout << "[ medida ] do segundo sinal à saída: " << ms(Relogio::now() - t0) << " ms\n";
  // Ended by the signal itself, as without any handling, not by the orderly stop.
  EXPECT_EQ(*codigo, 128 + SIGINT) << log();
}

// Offers whose connection can never come up, as from a browser whose only candidate is an mDNS
// name nobody resolves, or from one with no candidate at all.
TEST_F(AgenteExecutavel, OfertasQueNuncaConectamNaoDeixamNadaDepoisDoPrazo) {
  iniciar();
  const Recursos antes = recursos();
  std::size_t respondidas = 0;
  Relogio::time_point ultimaResposta = Relogio::now();
  for (int i = 0; i < 20; ++i) {
    teste::ConsoleWebrtc::Opcoes opcoes{.semCandidatosReais = true};
    if (i % 2 == 0) opcoes.candidatosMdns = {"3f1c8a52-6b1e-4a0e-9d55-0c2f7e9b1a44.local"};
    teste::ConsoleWebrtc webrtc(opcoes);
    if (ofertar("s-muda-" + std::to_string(i), webrtc.criarOferta())) {
      ++respondidas;
      ultimaResposta = Relogio::now();
    }
  }
  const Recursos logo = recursos();
  std::this_thread::sleep_until(ultimaResposta + kPrazoConexao + 3s);
  const Recursos depois = recursos();
  std::cout << "[ medida ] threads/descritores do agente: antes " << antes.threads << "/" << antes.descritores
            << ", com as " << respondidas << " sessões " << logo.threads << "/" << logo.descritores << ", "
            << std::chrono::duration_cast<std::chrono::seconds>(kPrazoConexao).count() << " s depois "
            << depois.threads << "/" << depois.descritores << "\n";

  // Where a password check takes seconds (the sanitizer builds), early sessions expire before the
  // last offers come, so fewer are refused; every offer is either answered or refused, and every
  // answered one expires.
  EXPECT_GE(respondidas, kMaximoSessoes);
  EXPECT_EQ(contarNoLog(" oferta descartada: limite de 8 sessões atingido s-muda-"), 20 - respondidas);
  EXPECT_EQ(contarNoLog(" sessão encerrada: conexão não estabelecida em 30000 ms s-muda-"), respondidas);
  // What is left is what the first connection started once for the process (GStreamer's own
  // threads), not something per session.
  EXPECT_LE(depois.threads, antes.threads + 6);
  EXPECT_LE(depois.descritores, antes.descritores + 6);
  EXPECT_EQ(agente->terminar(), 0) << saida();
}

// A root terminal a technician opened on the user's display (run cmd) does not outlive the agent,
// whether it stops in order (SIGTERM) or is killed without a word (SIGKILL); nor does its shell.
class AgenteComTerminal : public AgenteExecutavel, public ::testing::WithParamInterface<int> {};

TEST_P(AgenteComTerminal, TerminalNaoSobreviveAoAgente) {
  teste::Xvfb x("640x480x24");
  teste::JanelasX11 janelas(x.display());
  iniciar(x.display());
  teste::ConsoleWebrtc webrtc({});
  conectar(webrtc, "s-terminal");
  webrtc.enviarTexto("c", R"({"t":"run","r":2,"a":"cmd"})");
  const auto terminal = janelas.esperarJanela("RadiruZizo - CMD (administrador)", 20s);
  ASSERT_TRUE(terminal) << "o terminal não apareceu\n" << log();
  const auto shell = teste::filhosDe(*terminal);
  ASSERT_EQ(shell.size(), 1u) << "o terminal não tem um shell";

  agente->sinalizar(GetParam());
  ASSERT_TRUE(agente->aguardarAte(10s)) << log();
  EXPECT_TRUE(teste::terminaDentroDe(*terminal, 20s)) << "o terminal sobreviveu ao agente";
  EXPECT_TRUE(teste::terminaDentroDe(shell[0], 20s)) << "o shell do terminal sobreviveu ao agente";
}

INSTANTIATE_TEST_SUITE_P(Sinais, AgenteComTerminal, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "SIGTERM" : "SIGKILL");
                         });

}  // namespace
}  // namespace quorva
