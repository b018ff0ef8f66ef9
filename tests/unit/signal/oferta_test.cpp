// The offer handler with the agent's own envelope, state, replay memory and password turns; the
// broker and the sessions are recorders.
#include "signal/oferta.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "base/data_hora.h"
#include "core/senha.h"
#include "signal/limites_entrada.h"
#include "support/captura_log.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr char kId[] = "0123456789abcdef";
constexpr char kSenha[] = "Senha-Certa1";
// Upper bound on every wait for the handler's background work; a passing run finishes far sooner.
constexpr auto kPrazo = 20s;

class Intake : public ::testing::Test {
 protected:
  // The password in force is hashPW of kSenha for kId, so offers carrying kSenha pass the check
  // and any other password is refused.
  Intake() {
    chave[0] = 7;
    estado.definirSenhaEmVigor(hashPW(kId, kSenha));
  }

  // Rebuilds the handler in place. Publishing stores each sealed reply with its time, and
  // accepting stores the Msg. Both lock mu and notify, because they run on the handler's threads.
  // atraso is the refusal delay the refusal tests measure.
  void criar(std::chrono::milliseconds atraso) {
    intake.emplace(
        chave, kId, "qrv-topico", estado, sids, vezes,
        [this](const std::string& selado) {
          std::lock_guard lk(mu);
          publicadas.emplace_back(Relogio::now(), selado);
          mudou.notify_all();
          return Erro{};
        },
        [this](const ChaveComputador&, const std::string&, const Msg& m) {
          std::lock_guard lk(mu);
          aceitas.push_back(m);
          mudou.notify_all();
        },
        atraso);
  }

  // Seals a well-formed offer under the fixture key. ts defaults to now, so it falls inside the
  // time window unless a test overrides it.
  std::string oferta(const std::string& sid, const std::string& pw, std::int64_t ts = agoraMs()) const {
    auto selada = seal(chave, Msg{"offer", "v", sid, ts, "v=0\r\nm=application 9 UDP/DTLS/SCTP x\r\n", "tec", pw});
    EXPECT_TRUE(selada.ok());
    return selada.ok() ? *selada : std::string();
  }
  std::string selar(const Msg& m) const { return *seal(chave, m); }

  // Waits up to kPrazo for at least n published replies; false means the wait timed out.
  bool esperarPublicadas(std::size_t n) {
    std::unique_lock lk(mu);
    return mudou.wait_for(lk, kPrazo, [&] { return publicadas.size() >= n; });
  }
  std::size_t quantasPublicadas() {
    std::lock_guard lk(mu);
    return publicadas.size();
  }
  std::vector<Msg> aceitasAgora() {
    std::lock_guard lk(mu);
    return aceitas;
  }
  Relogio::time_point quando(std::size_t i) {
    std::lock_guard lk(mu);
    return publicadas.at(i).first;
  }
  // Opens the i-th published reply with the fixture key. A failed open fails the test and yields
  // an empty Msg.
  Msg publicada(std::size_t i) {
    std::lock_guard lk(mu);
    auto m = open(chave, publicadas.at(i).second);
    EXPECT_TRUE(m.ok());
    return m.ok() ? *m : Msg{};
  }

  teste::CapturaLog log;
  ChaveComputador chave{};
  EstadoAgente estado;
  SidsVistos sids;
  // A single turn for password checks. Tests take it themselves to hold the handler back.
  SemaforoEmOrdem vezes{1};
  std::mutex mu;
  std::condition_variable mudou;
  std::vector<std::pair<Relogio::time_point, std::string>> publicadas;
  std::vector<Msg> aceitas;
  std::optional<IntakeOfertas> intake;  // last: goes before what its handlers use
};

// ---- bounds on what an offer may make the agent keep ----

struct CasoLimite {
  const char* nome;
  std::string sid;
  std::string nomeTecnico;
  std::string sdp;
  bool aceita;
};
void PrintTo(const CasoLimite& c, std::ostream* os) { *os << c.nome; }

std::string repetir(const std::string& s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

// Combines the fixture with parameters, so each bound case gets its own handler, state and Sid
// memory.
class LimitesDaOferta : public Intake, public ::testing::WithParamInterface<CasoLimite> {};

// Right password every time: only the bounds decide, and a refused Sid is never recorded.
TEST_P(LimitesDaOferta, ForaDosLimitesEDescartadaSemGuardarOSid) {
  const CasoLimite& c = GetParam();
  criar(1s);
  (*intake)(selar(Msg{"offer", "v", c.sid, agoraMs(), c.sdp, c.nomeTecnico, kSenha}));
  EXPECT_EQ(aceitasAgora().size(), c.aceita ? 1u : 0u);
  // A refused offer must leave its Sid unrecorded, so seenSid still reports it as novo.
  EXPECT_EQ(sids.seenSid(c.sid), c.aceita ? RegistroSid::visto : RegistroSid::novo);
}

const std::string kSdp = "v=0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n";

// Each refused case breaks one bound, with every other field valid. NosLimites puts the Sid, the
// name and the candidate count exactly at their bounds.
INSTANTIATE_TEST_SUITE_P(
    Casos, LimitesDaOferta,
    ::testing::Values(
        CasoLimite{"NosLimites", std::string(kTamanhoMaximoSid, 's'), std::string(kTamanhoMaximoNome, 'n'),
                   kSdp + repetir("a=candidate:1 1 udp 1 10.0.0.1 9 typ host\r\n", kMaximoCandidatos), true},
        // As large as still fits the 1 MiB the envelope inflates.
        CasoLimite{"SidDeQuaseUmMiB", std::string(kLimiteInflado - 1024, 's'), "tec", kSdp, false},
        CasoLimite{"SidLongo", std::string(kTamanhoMaximoSid + 1, 's'), "tec", kSdp, false},
        CasoLimite{"SidNaoAscii", "sessão-1", "tec", kSdp, false},
        CasoLimite{"SidComControle", "s\n1", "tec", kSdp, false},
        CasoLimite{"NomeLongo", "s-nome", std::string(kTamanhoMaximoNome + 1, 'n'), kSdp, false},
        CasoLimite{"SdpGrande", "s-sdp", "tec", kSdp + std::string(kTamanhoMaximoSdp, 'x'), false},
        CasoLimite{"SecoesDemais", "s-m", "tec", repetir("m=video 9 RTP/AVP 96\r\n", kMaximoSecoesMidia + 1), false},
        CasoLimite{"CandidatosDemais", "s-c", "tec",
                   kSdp + repetir("a=candidate:1 1 udp 1 10.0.0.1 9 typ host\r\n", kMaximoCandidatos + 1), false}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- timestamps ----

TEST(DentroDoPrazo, DezMinutosParaCadaLadoSemEstouro) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t agora = 1765880000000;
  struct Caso {
    std::int64_t agora, ts;
    bool dentro;
  };
  // Both directions are inclusive at 600000 ms. The int64 extremes show the difference is computed
  // without wrapping: now = max with ts = min is refused, and now = min with ts = min is accepted.
  const Caso casos[] = {
      {agora, agora, true},
      {agora, agora - 600000, true},
      {agora, agora + 600000, true},
      {agora, agora - 600001, false},
      {agora, agora + 600001, false},
      {agora, kMin, false},
      {agora, kMax, false},
      {kMin, kMin, true},
      {kMin, kMin + 600000, true},
      {kMin, kMin + 600001, false},
      {kMin, kMax, false},
      {kMax, kMax - 600000, true},
      {kMax, kMax - 600001, false},
      {kMax, kMin, false},
      {0, -600000, true},
  };
  for (const auto& c : casos) EXPECT_EQ(dentroDoPrazo(c.agora, c.ts), c.dentro) << c.agora << " " << c.ts;
}

TEST_F(Intake, TsNasPontasDoInteiroEDescartado) {
  // Only the offer 9 minutes ahead is inside the 10-minute window; both int64 extremes are
  // refused.
  criar(1s);
  (*intake)(oferta("s-min", kSenha, std::numeric_limits<std::int64_t>::min()));
  (*intake)(oferta("s-max", kSenha, std::numeric_limits<std::int64_t>::max()));
  (*intake)(oferta("s-9min", kSenha, agoraMs() + 9 * 60000));
  const auto a = aceitasAgora();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Sid, "s-9min");
}

// ---- refusals ----

TEST_F(Intake, SenhaErradaLiberaOTrabalhadorERecusaUmSegundoDepois) {
  criar(1s);
  const auto t0 = Relogio::now();
  (*intake)(oferta("s-errada", "Senha-Errada1"));
  // The worker is back before the refusal is out.
  EXPECT_EQ(quantasPublicadas(), 0u);
  ASSERT_TRUE(esperarPublicadas(1));
  // The refusal is published no sooner than the delay given to criar, counted from before the
  // call.
  EXPECT_GE(quando(0) - t0, 1s);
  const Msg recusa = publicada(0);
  // The refusal is typed "denied" and carries the Sid with every body field empty. Its TS comes
  // from the reply itself and is checked separately to be within a minute of now.
  EXPECT_EQ(recusa, (Msg{"denied", "a", "s-errada", recusa.TS, "", "", ""}));
  EXPECT_LE(std::abs(recusa.TS - agoraMs()), 60000);
  EXPECT_TRUE(aceitasAgora().empty());
  EXPECT_TRUE(log.esperarTexto("senha incorreta", kPrazo));
}

TEST_F(Intake, RecusasPendentesTemTeto) {
  criar(3s);
  // With a 3 s delay, every refusal is still pending while the loop runs, so the last five exceed
  // the cap.
  const std::size_t n = kMaximoRecusasPendentes + 5;
  for (std::size_t i = 0; i < n; ++i) (*intake)(oferta("s-" + std::to_string(i), "Senha-Errada1"));
  // Every refusal that was taken would be due by then.
  const auto prontas = Relogio::now() + 3s + 500ms;
  ASSERT_TRUE(esperarPublicadas(kMaximoRecusasPendentes));
  // Sleeping past the time every accepted refusal is due shows that the excess ones never arrive
  // later.
  std::this_thread::sleep_until(prontas);
  EXPECT_EQ(quantasPublicadas(), kMaximoRecusasPendentes);
  // The first ones, in order.
  EXPECT_EQ(publicada(0).Sid, "s-0");
  // The last kept refusal is index kMaximoRecusasPendentes − 1, so the cap drops the newest
  // offers, not the oldest.
  EXPECT_EQ(publicada(kMaximoRecusasPendentes - 1).Sid, "s-" + std::to_string(kMaximoRecusasPendentes - 1));
}

// ---- PBKDF2 turns ----

TEST_F(Intake, VerificacaoDaSenhaEsperaAVez) {
  criar(1s);
  std::atomic<bool> soltou{false};
  std::future<void> tratando;
  {
    const auto vez = vezes.esperarVez();
    tratando = std::async(std::launch::async, [&] { (*intake)(oferta("s-certa", kSenha)); });
    // Holding the only turn blocks the password check, so the handler call must still be pending
    // after 300 ms.
    EXPECT_EQ(tratando.wait_for(300ms), std::future_status::timeout);
    soltou = true;
  }
  // get waits for the handler and rethrows anything it threw.
  tratando.get();
  EXPECT_TRUE(soltou);
  EXPECT_EQ(aceitasAgora().size(), 1u);
}

TEST_F(Intake, SenhaRecusadaHaPoucoDispensaAVezAteATrocaDeSenha) {
  criar(200ms);
  (*intake)(oferta("s-1", "Senha-Errada1"));
  std::future<void> repetida;  // before the turn: it must not outlive it
  {
    // With every turn taken, the same wrong password is still refused.
    const auto vez = vezes.esperarVez();
    repetida = std::async(std::launch::async, [&] { (*intake)(oferta("s-2", "Senha-Errada1")); });
    // The repeated wrong password is refused without taking a turn, so the call finishes even
    // while the turn is held.
    EXPECT_EQ(repetida.wait_for(kPrazo), std::future_status::ready);
  }
  repetida.get();
  ASSERT_TRUE(esperarPublicadas(2));
  EXPECT_EQ(publicada(1).Sid, "s-2");
  // Once it is the password in force, it is checked again and accepted.
  estado.definirSenhaEmVigor(hashPW(kId, "Senha-Errada1"));
  (*intake)(oferta("s-3", "Senha-Errada1"));
  // Only s-3 is accepted: s-1 and s-2 were refused before the password changed.
  const auto a = aceitasAgora();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Sid, "s-3");
}

}  // namespace
}  // namespace quorva
