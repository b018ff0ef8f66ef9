// The agent role against a real broker, with a console that seals with its own code.
#include "agent/agente.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "base/base64.h"
#include "base/data_hora.h"
#include "base/registro.h"
#include "core/senha.h"
#include "session/servico_sessoes.h"
#include "signal/envelope.h"
#include "support/arquivos.h"
#include "support/console_teste.h"
#include "support/envelope_console.h"
#include "support/mosquitto_teste.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/rtc/console_webrtc.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr char kId[] = "0123456789abcdef";
constexpr char kSenha[] = "Senha-Certa1";

// Records accepted offers and answers each one, as a session would.
class SessoesGravadas : public Sessoes {
 public:
  void handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) override {
    EXPECT_EQ(responder("v=0 resposta"), Erro{});
    std::lock_guard lk(mu_);
    ofertas_.push_back(oferta);
    cv_.notify_all();
  }
  int contarAbertas() override { return 0; }
  void encerrar() override {}

  bool esperar(std::size_t n, std::chrono::milliseconds limite) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, limite, [&] { return ofertas_.size() >= n; });
  }
  std::vector<OfertaAceita> ofertas() {
    std::lock_guard lk(mu_);
    return ofertas_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<OfertaAceita> ofertas_;
};

class AgenteTeste : public ::testing::Test {
 protected:
  AgenteTeste() {
    ::setenv("SSL_CERT_FILE", teste::MosquittoTeste::arquivoCA().c_str(), 1);
    for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<unsigned char>(i * 7 + 1);
    pastaPrograma = falsa.sistema.exe.parent_path();
    escreverImplantacao(R"("senha_padrao": "Padrao-Demo1")");
  }
  ~AgenteTeste() override {
    parar();
    direcionarLog(nullptr);
  }

  void escreverImplantacao(const std::string& extra) {
    teste::escreverArquivo(pastaPrograma / "implantacao.json",
                           R"({"brokers": [")" + broker.url() + R"("], "stun": [])" + (extra.empty() ? "" : ", ") +
                               extra + "}");
    std::filesystem::permissions(pastaPrograma / "implantacao.json", std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::owner_write);
  }
  void escreverConfig(const std::string& pw, const std::string& key) {
    std::string texto = "{\n  \"id\": \"" + std::string(kId) + "\",\n  \"key\": \"" + key + "\",\n  \"name\": \"PC1\"";
    if (!pw.empty()) texto += ",\n  \"pw\": \"" + pw + "\"";
    teste::escreverArquivo(pastaPrograma / "config.json", texto + "\n}");
  }
  std::string chaveTexto() const { return base64Padrao(chave); }

  void iniciar() {
    tarefa = std::jthread([this](std::stop_token p) {
      saida = executarAgente(falsa.plataforma, valores, [this](AmbienteSessoes) {
        auto s = std::make_unique<SessoesGravadas>();
        sessoes = s.get();
        return s;
      }, p);
    });
  }
  void parar() {
    if (tarefa.joinable()) {
      tarefa.request_stop();
      tarefa.join();
    }
  }
  std::string logAgente() const { return teste::lerArquivo(pastaPrograma / "agent.log"); }
  // What one password check costs on this machine and build, measured once: milliseconds here,
  // seconds under AddressSanitizer. Waits for something behind n checks add n times this.
  static std::chrono::milliseconds custoDeUmHash() {
    static const std::chrono::milliseconds custo = [] {
      const auto t = std::chrono::steady_clock::now();
      (void)hashPW(kId, "medida");
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t);
    }();
    return custo;
  }
  static std::chrono::milliseconds depoisDeHashes(std::chrono::milliseconds prazo, int n) {
    return prazo + n * custoDeUmHash();
  }

  // A console connected to the broker and subscribed to the computer's topic, once the agent is.
  std::unique_ptr<teste::ConsoleTeste> console() {
    // The broker notes "<client id> 0 <topic>" once the agent's subscription is in place.
    // The agent subscribes after its start-up checks, which may hash the password twice.
    EXPECT_TRUE(broker.esperarSaida(" 0 " + topico(), 1, depoisDeHashes(15s, 2))) << broker.saida();
    auto c = std::make_unique<teste::ConsoleTeste>(broker.url(), teste::MosquittoTeste::arquivoCA());
    c->assinar(topico());
    return c;
  }
  std::string topico() const { return teste::topicoConsole(kId); }
  std::string oferta(const std::string& sid, std::int64_t ts, const std::string& pw, const char* from = "v",
                     const char* tipo = "offer", const std::string& sdp = "v=0 oferta") const {
    return teste::selarConsole(chave, ordered_json{{"t", tipo}, {"from", from}, {"sid", sid}, {"ts", ts},
                                                   {"sdp", sdp}, {"name", "tec"}, {"pw", pw}});
  }
  // Messages the agent published, opened; the console's own offers come back too and are skipped.
  std::vector<json> doAgente(teste::ConsoleTeste& c, std::chrono::milliseconds limite) {
    std::vector<json> out;
    while (auto p = c.receber(limite)) {
      auto texto = teste::abrirConsole(chave, *p);
      if (!texto) continue;
      json m = json::parse(*texto);
      if (m["from"] == "a") out.push_back(m);
    }
    return out;
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  ValoresIniciais valores{falsa.plataforma};
  teste::MosquittoTeste broker;
  ChaveComputador chave{};
  std::filesystem::path pastaPrograma;
  SessoesGravadas* sessoes = nullptr;
  std::jthread tarefa;
  int saida = -1;
};

TEST_F(AgenteTeste, OfertaCertaEhEntregueERespondidaPeloBroker) {
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  iniciar();
  auto c = console();
  const std::int64_t agora = agoraMs();
  c->publicar(topico(), oferta("s-futuro", agora + 9 * 60 * 1000, kSenha));
  ASSERT_TRUE(sessoes->esperar(1, depoisDeHashes(10s, 1)));
  const auto respostas = doAgente(*c, 2s);
  ASSERT_EQ(respostas.size(), 1u);
  EXPECT_EQ(respostas[0]["t"], "answer");
  EXPECT_EQ(respostas[0]["sid"], "s-futuro");

  // Dropped without a word: 11 minutes old, a replayed Sid, a capital "V", an answer from "v".
  c->publicar(topico(), oferta("s-velha", agora - 11 * 60 * 1000, kSenha));
  c->publicar(topico(), oferta("s-futuro", agoraMs(), kSenha));
  c->publicar(topico(), oferta("s-maiuscula", agoraMs(), kSenha, "V"));
  c->publicar(topico(), oferta("s-resposta", agoraMs(), kSenha, "v", "answer"));
  // The answer's Sid was not recorded, so an offer with it is still taken.
  c->publicar(topico(), oferta("s-resposta", agoraMs(), kSenha));
  ASSERT_TRUE(sessoes->esperar(2, depoisDeHashes(10s, 1)));
  EXPECT_EQ(doAgente(*c, 1500ms).size(), 1u);
  const auto ofertas = sessoes->ofertas();
  ASSERT_EQ(ofertas.size(), 2u);
  EXPECT_EQ(ofertas[1].sid, "s-resposta");
  EXPECT_EQ(logAgente().find("senha incorreta"), std::string::npos);

  // The agent's own answers came back from the broker and were dropped: still two offers.
  EXPECT_EQ(sessoes->ofertas().size(), 2u);
  EXPECT_NE(logAgente().find("agente iniciado: PC1 0123456789abcdef"), std::string::npos);
}

TEST_F(AgenteTeste, PoliticaInvalidaNaPartidaFicaNoLog) {
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  teste::escreverArquivo(pastaPrograma / "policy.json", R"({"put_max_mb":-1})");
  std::filesystem::permissions(pastaPrograma / "policy.json", std::filesystem::perms(0600));
  iniciar();
  // Subscribed: the start-up is behind it.
  console();
  const std::string log = logAgente();
  const auto inicio = log.find("agente iniciado: PC1 0123456789abcdef");
  const auto politica = log.find("POLÍTICA IGNORADA (arquivo inválido; valendo só a proteção embutida): "
                                 "policy.json inválido: put_max_mb não pode ser negativo\n");
  ASSERT_NE(inicio, std::string::npos) << log;
  ASSERT_NE(politica, std::string::npos) << log;
  EXPECT_LT(inicio, politica);
}

TEST_F(AgenteTeste, SenhaErradaRecebeRecusaDepoisDeUmSegundo) {
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  iniciar();
  auto c = console();
  const auto t0 = std::chrono::steady_clock::now();
  c->publicar(topico(), oferta("s-errada", agoraMs(), "Senha-Errada1"));
  std::optional<std::string> recusa;
  while (auto p = c->receber(depoisDeHashes(15s, 1))) {
    auto texto = teste::abrirConsole(chave, *p);
    if (texto && json::parse(*texto)["from"] == "a") {
      recusa = texto;
      break;
    }
  }
  const auto passou = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(recusa);
  EXPECT_GE(passou, 1s);
  EXPECT_EQ(recusa->substr(0, 47), R"({"t":"denied","from":"a","sid":"s-errada","ts":)");
  EXPECT_EQ(recusa->find("sdp"), std::string::npos);
  EXPECT_NE(logAgente().find(" senha incorreta\n"), std::string::npos);
  EXPECT_TRUE(sessoes->ofertas().empty());
}

TEST_F(AgenteTeste, SemHashUsaASenhaPadraoEGravaOHash) {
  escreverConfig("", chaveTexto());
  iniciar();
  auto c = console();
  c->publicar(topico(), oferta("s-padrao", agoraMs(), "Padrao-Demo1"));
  ASSERT_TRUE(sessoes->esperar(1, depoisDeHashes(10s, 1)));
  const json cfg = json::parse(teste::lerArquivo(pastaPrograma / "config.json"));
  EXPECT_EQ(cfg["pw"], hashPW(kId, "Padrao-Demo1"));
  EXPECT_NE(logAgente().find("senha: hash da senha em vigor gravado no config.json (comportamento idêntico)"),
            std::string::npos);
  // status.json in the data folder reports the live broker.
  const auto status = pasta / "ProgramData" / "RadiruZizoAccess" / "status.json";
  for (int i = 0; i < 100 && !std::filesystem::exists(status); ++i) std::this_thread::sleep_for(50ms);
  const json s = json::parse(teste::lerArquivo(status));
  EXPECT_EQ(s["name"], "PC1");
  EXPECT_EQ(s["id"], kId);
}

TEST_F(AgenteTeste, OfertasForaDosLimitesSaoDescartadasSemResposta) {
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  iniciar();
  auto c = console();
  // The right password each time: a Sid of almost 1 MiB, as much as the envelope inflates (about
  // 1 KB once sealed), a ts at the very end of the 64-bit range, and then a Sid of the largest
  // allowed size.
  c->publicar(topico(), oferta(std::string(kLimiteInflado - 1024, 's'), agoraMs(), kSenha));
  c->publicar(topico(), oferta("s-ts-minimo", std::numeric_limits<std::int64_t>::min(), kSenha));
  const std::string sidMaximo(128, 'k');
  c->publicar(topico(), oferta(sidMaximo, agoraMs(), kSenha));
  ASSERT_TRUE(sessoes->esperar(1, depoisDeHashes(10s, 2)));
  // The dropped ones would have been handled as soon.
  EXPECT_FALSE(sessoes->esperar(2, 3s));
  const auto ofertas = sessoes->ofertas();
  ASSERT_EQ(ofertas.size(), 1u);
  EXPECT_EQ(ofertas[0].sid, sidMaximo);
  const auto respostas = doAgente(*c, 1s);
  ASSERT_EQ(respostas.size(), 1u);
  EXPECT_EQ(respostas[0]["sid"], sidMaximo);
}

// A key holder sends 50 wrong-password offers a second; the right technician still gets in at once,
// and every refusal keeps its one-second delay.
TEST_F(AgenteTeste, EnxurradaDeSenhasErradasNaoBarraOTecnicoCerto) {
  using Relogio = std::chrono::steady_clock;
  constexpr int kPorSegundo = 50;
  constexpr auto kDuracao = 5s;
  constexpr char kErrada[] = "Senha-Errada1";
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  iniciar();
  auto c = console();
  teste::ConsoleTeste inundador(broker.url(), teste::MosquittoTeste::arquivoCA());
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // The answer needs one PBKDF2 check; the bound allows two of them on top of the 2 s, which matters
  // only where a check is slow (under the sanitizers it takes seconds).
  const auto h = custoDeUmHash();
  const auto limite = 2s + 2 * h;

  // The flood's password is judged once before it starts, as it is a moment into any flood.
  c->publicar(topico(), oferta("f-antes", agoraMs(), kErrada));
  bool julgada = false;
  const auto fimJulgamento = Relogio::now() + depoisDeHashes(10s, 2);
  while (!julgada && Relogio::now() < fimJulgamento) {
    auto p = c->receber(500ms);
    auto texto = p ? teste::abrirConsole(chave, *p) : std::nullopt;
    julgada = texto && json::parse(*texto)["t"] == "denied";
  }
  ASSERT_TRUE(julgada);

  std::mutex mu;
  std::map<std::string, Relogio::time_point> enviadas;  // flood Sid -> sent
  std::jthread enxurrada([&](std::stop_token parar) {
    const auto inicio = Relogio::now();
    for (int i = 0; !parar.stop_requested() && Relogio::now() - inicio < kDuracao; ++i) {
      std::this_thread::sleep_until(inicio + i * (1000ms / kPorSegundo));
      const std::string sid = "f-" + std::to_string(i);
      const std::string selada = oferta(sid, agoraMs(), kErrada);
      {
        std::lock_guard lk(mu);
        enviadas[sid] = Relogio::now();
      }
      inundador.publicar(topico(), selada);
    }
  });

  std::this_thread::sleep_for(2s);  // the flood in full swing
  const auto t0 = Relogio::now();
  c->publicar(topico(), oferta("s-certa", agoraMs(), kSenha));
  std::optional<Relogio::duration> respostaEm;
  std::vector<std::pair<std::string, Relogio::duration>> recusas;
  // The flood goes on for kDuracao - 2 s and its last refusal is due a second later; the answer
  // may take until the limit.
  while (Relogio::now() < t0 + kDuracao || (!respostaEm && Relogio::now() < t0 + limite)) {
    auto r = c->receberComChegada(500ms);
    if (!r) continue;
    auto texto = teste::abrirConsole(chave, r->payload);
    if (!texto) continue;
    const json m = json::parse(*texto);
    if (m["from"] != "a") continue;
    if (m["t"] == "answer" && m["sid"] == "s-certa") respostaEm = r->chegada - t0;
    if (m["t"] == "denied") {
      std::lock_guard lk(mu);
      const auto e = enviadas.find(m["sid"].get<std::string>());
      ASSERT_NE(e, enviadas.end()) << m;
      recusas.emplace_back(e->first, r->chegada - e->second);
    }
  }
  enxurrada.join();

  ASSERT_TRUE(respostaEm) << "sem resposta à oferta certa em " << ms(limite) << " ms";
  std::cout << "resposta à oferta certa em " << ms(*respostaEm) << " ms (limite " << ms(limite)
            << " ms; um PBKDF2 custa " << ms(h) << " ms aqui); " << recusas.size() << " recusas de "
            << enviadas.size() << " ofertas erradas\n";
  EXPECT_LE(*respostaEm, limite);
  for (const auto& [sid, atraso] : recusas) EXPECT_GE(atraso, 1s) << sid << ": " << ms(atraso) << " ms";
  // Refusals keep coming for the flood: none is lost while so few are pending.
  EXPECT_GE(recusas.size() * 10, enviadas.size() * 9);
  ASSERT_EQ(sessoes->ofertas().size(), 1u);
  EXPECT_EQ(sessoes->ofertas()[0].sid, "s-certa");
}

TEST_F(AgenteTeste, ParadaFechaAsSessoesEDeixaUmStatusFinal) {
  escreverConfig(hashPW(kId, kSenha), chaveTexto());
  tarefa = std::jthread(
      [this](std::stop_token p) { saida = executarAgente(falsa.plataforma, valores, criarSessoes, p); });
  auto c = console();
  teste::ConsoleWebrtc webrtc({});
  c->publicar(topico(), oferta("s-sessao", agoraMs(), kSenha, "v", "offer", webrtc.criarOferta()));
  std::optional<json> resposta;
  while (!resposta) {
    auto p = c->receber(15s);
    ASSERT_TRUE(p) << logAgente();
    auto texto = teste::abrirConsole(chave, *p);
    if (texto && json::parse(*texto)["t"] == "answer") resposta = json::parse(*texto);
  }
  ASSERT_EQ(webrtc.aplicarResposta((*resposta)["sdp"]), "");
  ASSERT_TRUE(webrtc.aguardarAberto("c"));
  ASSERT_EQ(webrtc.aguardarMensagens("c", 1).size(), 1u);  // info: the session has joined

  parar();
  EXPECT_EQ(saida, 0);
  EXPECT_TRUE(webrtc.aguardarFechado("c", 2s));
  const json s = json::parse(teste::lerArquivo(pasta / "ProgramData" / "RadiruZizoAccess" / "status.json"));
  EXPECT_EQ(s["sessions"], 0) << s;
  EXPECT_EQ(s["brokers"], 0) << s;
  ASSERT_TRUE(s["history"].is_array()) << s;
  EXPECT_TRUE(s["history"][0].get<std::string>().ends_with("suporte desconectou")) << s;
}

struct CasoRecusa {
  const char* nome;
  bool comConfig;
  std::string key;
  std::string pw;
  std::string implantacaoExtra;
  std::string linha;
};

TEST_F(AgenteTeste, ConfiguracaoInutilizavelTerminaComCodigoUm) {
  const std::string chaveOk = chaveTexto();
  const CasoRecusa casos[] = {
      {"sem config", false, "", "", R"("senha_padrao": "Padrao-Demo1")", " config: "},
      {"chave curta", true, "AAEC", "x", R"("senha_padrao": "Padrao-Demo1")", " chave inválida\n"},
      {"chave não base64", true, "!!!", "x", R"("senha_padrao": "Padrao-Demo1")", " chave inválida\n"},
      {"sem senha alguma", true, chaveOk, "", "",
       " senha: não há senha de acesso neste computador: config.json sem \"pw\" e implantacao.json sem "
       "\"senha_padrao\"\n"},
  };
  for (const auto& caso : casos) {
    std::filesystem::remove(pastaPrograma / "config.json");
    std::filesystem::remove(pastaPrograma / "agent.log");
    if (caso.comConfig) escreverConfig(caso.pw, caso.key);
    escreverImplantacao(caso.implantacaoExtra);
    EXPECT_EQ(executarAgente(falsa.plataforma, valores, [](AmbienteSessoes) -> std::unique_ptr<Sessoes> { return nullptr; },
                             std::stop_token{}),
              1)
        << caso.nome;
    EXPECT_NE(logAgente().find(caso.linha), std::string::npos) << caso.nome << "\n" << logAgente();
  }
}

}  // namespace
}  // namespace quorva
