/*
 * Tests the video frame-rate control. congestionada reduces per-session link samples to two flags,
 * congested and fresh. ControleTaxa::passo is a step function that, given time, activity,
 * congestion and CPU load, may change the fps and return the change with its reason. controleTaxa
 * is the task that polls callbacks periodically until stopped. Simulacao drives passo on a
 * test-owned clock with evenly spaced ticks and records each change. Fontes supplies the task's
 * callbacks, counting calls and waking a condition variable so tests can wait.
 */
#include "screen/controle_taxa.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/captura_log.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

// --- congestionada -------------------------------------------------------------------------------

constexpr std::int64_t kAgora = 1'700'000'000'000;

// rrEm is set so the receiver report is idadeMs old relative to kAgora.
AmostraEnlace comTrilha(std::int64_t rttMs, std::int64_t rttBase, std::int64_t perdaPct, std::int64_t idadeMs) {
  return {.hasTrack = true, .rttMs = rttMs, .rttBase = rttBase, .perdaPct = perdaPct, .rrEm = kAgora - idadeMs};
}

struct CasoCongestao {
  const char* nome;
  std::vector<AmostraEnlace> sessoes;
  std::int64_t agoraMs;
  Congestao esperado;
};

void PrintTo(const CasoCongestao& c, std::ostream* os) { *os << c.nome; }

class CongestionadaTeste : public ::testing::TestWithParam<CasoCongestao> {};

// Only the two flags are compared.
TEST_P(CongestionadaTeste, Avalia) {
  const auto& c = GetParam();
  const Congestao r = congestionada(c.sessoes, c.agoraMs);
  EXPECT_EQ(r.congestionada, c.esperado.congestionada);
  EXPECT_EQ(r.fresca, c.esperado.fresca);
}

// Would be congested on every measure, so it shows that samples without a track are ignored.
const AmostraEnlace kSemTrilhaCongestionada{.hasTrack = false, .rttMs = 900, .rttBase = 50, .perdaPct = 50, .rrEm = kAgora};

// The cases mark out the rules. Loss above 10% is congestion. For RTT, it takes both RTT above 200
// ms and a rise above base of more than 120 ms. A report counts up to 5000 ms old; older reports
// are ignored and the result is not fresh. rrEm 0 means no report, even when "now" is only 3000.
// One fresh congested session suffices; stale ones are ignored.
INSTANTIATE_TEST_SUITE_P(
    Enlaces, CongestionadaTeste,
    ::testing::Values(
        CasoCongestao{"semSessoes", {}, kAgora, {false, false}},
        CasoCongestao{"semTrilhaNaoConta", {kSemTrilhaCongestionada}, kAgora, {false, false}},
        CasoCongestao{"perda10NaoEhCongestao", {comTrilha(50, 50, 10, 100)}, kAgora, {false, true}},
        CasoCongestao{"perda11EhCongestao", {comTrilha(50, 50, 11, 100)}, kAgora, {true, true}},
        CasoCongestao{"rtt250SobreBase100", {comTrilha(250, 100, 0, 100)}, kAgora, {true, true}},
        CasoCongestao{"rtt190SobreBase20", {comTrilha(190, 20, 0, 100)}, kAgora, {false, true}},
        CasoCongestao{"subida120NaoBasta", {comTrilha(220, 100, 0, 100)}, kAgora, {false, true}},
        CasoCongestao{"subida121Basta", {comTrilha(221, 100, 0, 100)}, kAgora, {true, true}},
        CasoCongestao{"rtt200NaoBasta", {comTrilha(200, 0, 0, 100)}, kAgora, {false, true}},
        CasoCongestao{"relatorioDe5000msAindaConta", {comTrilha(50, 50, 30, 5000)}, kAgora, {true, true}},
        CasoCongestao{"relatorioDe5001msIgnorado", {comTrilha(50, 50, 30, 5001)}, kAgora, {false, false}},
        CasoCongestao{"relatorioDe6sIgnorado", {comTrilha(900, 50, 30, 6000)}, kAgora, {false, false}},
        // A clock near its origin must not make "no report yet" look recent.
        CasoCongestao{"semRelatorioComRelogioNoInicio",
                      {{.hasTrack = true, .rttMs = 0, .rttBase = 0, .perdaPct = 50, .rrEm = 0}}, 3000, {false, false}},
        CasoCongestao{"velhaCongestionadaNovaLivre", {comTrilha(900, 50, 30, 6000), comTrilha(50, 50, 0, 10)}, kAgora,
                      {false, true}},
        CasoCongestao{"umaFrescaCongestionadaBasta", {comTrilha(50, 50, 0, 10), comTrilha(50, 50, 20, 10)}, kAgora,
                      {true, true}}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- ControleTaxa::passo -------------------------------------------------------------------------

struct Entrada {
  // Defaults: video active, no congestion, 0% CPU.
  bool ativo = true;
  Congestao c{};
  int cpu = 0;
};

const Entrada kLivre{};
const Entrada kCongestao{.c = {.congestionada = true, .fresca = true}};
// 93 is above the 92% threshold; 92 is not.
const Entrada kCarga93{.cpu = 93};
const Entrada kCarga92{.cpu = 92};
const Entrada kCongestaoECarga{.c = {.congestionada = true, .fresca = true}, .cpu = 93};
// Carries high load to show that inactive ticks ignore it.
const Entrada kInativo{.ativo = false, .cpu = 93};

struct Evento {
  std::int64_t ms;  // since the first tick
  std::int32_t de;
  std::int32_t para;
  std::string motivo;
  bool operator==(const Evento&) const = default;
};

// Makes mismatched event lists readable in failures.
void PrintTo(const Evento& e, std::ostream* os) {
  *os << e.ms << "ms " << e.de << "->" << e.para << " (" << e.motivo << ")";
}

// Ticks spaced passoMs apart on a clock the test owns; returns the changes and when they happened.
struct Simulacao {
  ControleTaxa controle;
  std::atomic<std::int32_t> fps;
  // The simulated clock starts 100 h after the time_point's zero, not at the clock's origin.
  const Relogio::time_point inicio = Relogio::time_point{} + 100h;
  std::int64_t ms = 0;

  explicit Simulacao(std::int32_t fpsInicial) : fps(fpsInicial) {}

  // ms is a member, so repeated calls continue the same clock. For each reported change, the new
  // fps must already have been stored.
  std::vector<Evento> rodar(const std::vector<Entrada>& ticks, std::int64_t passoMs) {
    std::vector<Evento> eventos;
    for (const auto& t : ticks) {
      const auto m = controle.passo(inicio + std::chrono::milliseconds(ms), t.ativo, t.c, t.cpu, fps);
      if (m) {
        EXPECT_EQ(fps.load(), m->para);
        eventos.push_back({ms, m->de, m->para, std::string(m->motivo)});
      }
      ms += passoMs;
    }
    return eventos;
  }
};

// Expands (entry, count) runs, e.g. {{kCarga93,2},{kCarga92,1}} gives three ticks.
std::vector<Entrada> ticks(std::initializer_list<std::pair<Entrada, int>> trechos) {
  std::vector<Entrada> v;
  for (const auto& [e, vezes] : trechos) v.insert(v.end(), vezes, e);
  return v;
}

struct Sequencia {
  const char* nome;
  std::int32_t fpsInicial;
  std::int64_t passoMs;
  std::vector<Entrada> entradas;
  std::vector<Evento> esperado;
};

void PrintTo(const Sequencia& s, std::ostream* os) { *os << s.nome; }

class SequenciaTaxaTeste : public ::testing::TestWithParam<Sequencia> {};

TEST_P(SequenciaTaxaTeste, Mudancas) {
  const auto& s = GetParam();
  Simulacao sim(s.fpsInicial);
  EXPECT_EQ(sim.rodar(s.entradas, s.passoMs), s.esperado);
}

constexpr std::string_view kRede = "internet congestionada";
constexpr std::string_view kCarga = "processador do cliente acima de 92%";
constexpr std::string_view kLivreMotivo = "conexão livre";

Evento ev(std::int64_t ms, std::int32_t de, std::int32_t para, std::string_view motivo) {
  return {ms, de, para, std::string(motivo)};
}

// Traced examples follow. With 500 ms ticks, high load changes at 1000 ms, the third tick, then
// every 2 s. In cargaAltaSeguraASubida, free from 0 but loaded at 3000 and 4000, the climb happens
// at 5000, so load holds the climb back without resetting the free-since time. In
// inativoNaoEsqueceAMudanca, the inactive tick at 500 resets fps to 15. Congestion at 1000 is then
// held, only 1000 ms after the change at 0, and acts at 1500.
INSTANTIATE_TEST_SUITE_P(
    Taxas, SequenciaTaxaTeste,
    ::testing::Values(
        // At most one step per 1.5 s, down to 2; the first change is not held back.
        Sequencia{"congestaoDuradoura",
                  15,
                  500,
                  ticks({{kCongestao, 20}}),
                  {ev(0, 15, 10, kRede), ev(1500, 10, 6, kRede), ev(3000, 6, 4, kRede), ev(4500, 4, 2, kRede)}},
        // The third second above 92 % counts; one step per 2 s, never below 5.
        Sequencia{"cargaDuradoura",
                  15,
                  1000,
                  ticks({{kCarga93, 12}}),
                  {ev(2000, 15, 10, kCarga), ev(4000, 10, 6, kCarga), ev(6000, 6, 5, kCarga)}},
        Sequencia{"cargaComTiquesDeMeioSegundo",
                  15,
                  500,
                  ticks({{kCarga93, 12}}),
                  {ev(1000, 15, 10, kCarga), ev(3000, 10, 6, kCarga), ev(5000, 6, 5, kCarga)}},
        // Free for 3 s, then +2 per 2 s up to 15.
        Sequencia{"livreSobe",
                  2,
                  500,
                  ticks({{kLivre, 40}}),
                  {ev(3000, 2, 4, kLivreMotivo), ev(5000, 4, 6, kLivreMotivo), ev(7000, 6, 8, kLivreMotivo),
                   ev(9000, 8, 10, kLivreMotivo), ev(11000, 10, 12, kLivreMotivo), ev(13000, 12, 14, kLivreMotivo),
                   ev(15000, 14, 15, kLivreMotivo)}},
        Sequencia{"livreEm15NaoMexe", 15, 1000, ticks({{kLivre, 10}}), {}},
        Sequencia{"carga93TresVezesEm15", 15, 1000, ticks({{kCarga93, 3}}), {ev(2000, 15, 10, kCarga)}},
        Sequencia{"cargaEm5NaoMexe", 5, 1000, ticks({{kCarga93, 10}}), {}},
        Sequencia{"carga92ZeraAContagem", 15, 1000, ticks({{kCarga93, 2}, {kCarga92, 1}, {kCarga93, 2}}), {}},
        Sequencia{"contagemRecomecaDepoisDe92", 15, 1000, ticks({{kCarga93, 2}, {kCarga92, 1}, {kCarga93, 3}}),
                  {ev(5000, 15, 10, kCarga)}},
        // Any high-load second holds the climb back, even before the count reaches 3.
        Sequencia{"cargaAltaSeguraASubida", 8, 1000, ticks({{kLivre, 3}, {kCarga93, 2}, {kLivre, 1}}),
                  {ev(5000, 8, 10, kLivreMotivo)}},
        // Congestion forgets the free-since time: the climb waits 3 s from the end of congestion.
        Sequencia{"congestaoApagaOLivreDesde", 10, 1000, ticks({{kLivre, 2}, {kCongestao, 1}, {kLivre, 5}}),
                  {ev(2000, 10, 6, kRede), ev(6000, 6, 8, kLivreMotivo)}},
        // Congestion wins over high load.
        Sequencia{"congestaoAntesDaCarga", 15, 1000, ticks({{kCarga93, 3}, {kCongestaoECarga, 2}}),
                  {ev(2000, 15, 10, kCarga), ev(4000, 10, 6, kRede)}},
        // Inactive video leaves the count and the last change alone.
        Sequencia{"inativoNaoZeraAContagem", 15, 1000, ticks({{kCarga93, 2}, {kInativo, 1}, {kCarga93, 1}}),
                  {ev(3000, 15, 10, kCarga)}},
        Sequencia{"inativoNaoEsqueceAMudanca", 15, 500, ticks({{kCongestao, 1}, {kInativo, 1}, {kCongestao, 2}}),
                  {ev(0, 15, 10, kRede), ev(1500, 15, 10, kRede)}}),
    [](const auto& info) { return std::string(info.param.nome); });

// An inactive tick sets 15 fps whatever came before, and reports no change.
TEST(ControleTaxa, VideoInativoGuarda15ACadaTique) {
  Simulacao sim(4);
  for (std::int32_t antes : {4, 2, 15, 9}) {
    sim.fps = antes;
    EXPECT_EQ(sim.rodar({kInativo}, 1000), std::vector<Evento>{});
    EXPECT_EQ(sim.fps.load(), 15);
  }
}

// --- the task ------------------------------------------------------------------------------------

struct CpuFixa : FonteCpu {
  std::atomic<int> valor{0};
  std::atomic<int> chamadas{0};
  // Counts calls so tests can show when the load is not measured.
  int cpuPercent() override {
    ++chamadas;
    return valor;
  }
};

// Fake sources of one task, with the quality log kept in memory.
struct Fontes {
  std::atomic<bool> ativo{true};
  std::atomic<Congestao> estado{Congestao{}};
  std::atomic<int> chamadasCongestao{0};
  CpuFixa cpu;
  std::atomic<std::int32_t> fps{15};

  std::mutex mu;
  std::condition_variable mudou;
  std::vector<std::string> qualidade;  // mu
  int tiques = 0;                      // mu

  // The callbacks capture this, so this Fontes must outlive the task using them. Each tick is
  // counted when videoActive is asked.
  FontesControleTaxa fontes(std::chrono::milliseconds periodo) {
    return {.videoActive =
                [this] {
                  {
                    std::lock_guard lk(mu);
                    ++tiques;
                  }
                  mudou.notify_all();
                  return ativo.load();
                },
            .congestionada =
                [this] {
                  ++chamadasCongestao;
                  return estado.load();
                },
            .piorRede = [] { return std::string("rtt=250ms base=100ms perda=3% rr_idade=400ms"); },
            .logQualidade =
                [this](std::string_view linha) {
                  {
                    std::lock_guard lk(mu);
                    qualidade.emplace_back(linha);
                  }
                  mudou.notify_all();
                },
            .cpu = cpu,
            .fpsVideo = fps,
            .periodo = periodo};
  }

  // Waits up to 30 s, rechecking cond each time a callback notifies.
  template <class Cond>
  bool esperar(Cond cond) {
    std::unique_lock lk(mu);
    return mudou.wait_for(lk, 30s, cond);
  }
};

TEST(TarefaControleTaxa, RegistraAMudancaNosDoisLogs) {
  teste::CapturaLog log;
  Fontes f;
  // Congested at 15 fps: one step down to 10, with the reason internet congestionada.
  f.estado = Congestao{.congestionada = true, .fresca = true};
  f.cpu.valor = 37;
  const auto fontes = f.fontes(5ms);
  {
    // Leaving the block stops and joins the task, so the reads below happen after it has ended.
    std::jthread tarefa([&](std::stop_token parar) { controleTaxa(parar, fontes); });
    ASSERT_TRUE(f.esperar([&] { return !f.qualidade.empty(); }));
  }
  // The quality line adds the worst-link text and the CPU figure. The general log gets the shorter
  // form.
  EXPECT_EQ(f.qualidade.front(),
            "quadros/s 15 -> 10 (internet congestionada) | rtt=250ms base=100ms perda=3% rr_idade=400ms cpu=37");
  const auto textos = log.textos();
  ASSERT_FALSE(textos.empty());
  EXPECT_EQ(textos.front(), "vídeo: 15 -> 10 quadros/s (internet congestionada)");
}

TEST(TarefaControleTaxa, VideoInativoNaoConsultaEnlaceNemCpu) {
  teste::CapturaLog log;
  Fontes f;
  f.ativo = false;
  // Inactive video must bring 7 back to 15.
  f.fps = 7;
  const auto fontes = f.fontes(1ms);
  {
    std::jthread tarefa([&](std::stop_token parar) { controleTaxa(parar, fontes); });
    // Three ticks give the task time to have queried the link or CPU if it were going to.
    ASSERT_TRUE(f.esperar([&] { return f.tiques >= 3; }));
  }
  EXPECT_EQ(f.fps.load(), 15);
  EXPECT_EQ(f.chamadasCongestao.load(), 0);
  EXPECT_EQ(f.cpu.chamadas.load(), 0);  // the load measurement starts only with video
  EXPECT_TRUE(f.qualidade.empty());
  EXPECT_TRUE(log.textos().empty());
}

// With a one-hour period, the jthread's destructor must stop the task without waiting the period
// out.
TEST(TarefaControleTaxa, ParaSemEsperarOPeriodo) {
  Fontes f;
  const auto fontes = f.fontes(1h);
  auto fim = std::async(std::launch::async, [&] {
    std::jthread tarefa([&](std::stop_token parar) { controleTaxa(parar, fontes); });
  });
  ASSERT_EQ(fim.wait_for(60s), std::future_status::ready);
  fim.get();
  // The task waits a period before its first tick, so no tick ran.
  EXPECT_EQ(f.tiques, 0);
}

}  // namespace
}  // namespace quorva
