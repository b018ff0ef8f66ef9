// Opening and holding WebRTC connections between two in-process peers (the agent's adapter and a
// console-side webrtcbin): time from the offer being applied to both channels open, and what one
// live connection costs in memory and threads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "medidas_processo.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/lado_agente.h"
#include "support/rtc/negociacao.h"

namespace quorva {
namespace {

using namespace bench;

using namespace std::chrono_literals;

void BM_AberturaDosCanais(benchmark::State& state) {
  double respostaMs = 0;
  for (auto _ : state) {
    teste::ConsoleWebrtc console({});
    const std::string oferta = console.criarOferta();
    teste::LadoAgente agente;
    const auto inicio = std::chrono::steady_clock::now();
    if (agente.pc->aplicarOferta(oferta) || agente.pc->criarResposta()) {
      state.SkipWithError("negociação falhou");
      return;
    }
    agente.pc->aguardarCandidatos(3s);
    const auto resposta = agente.pc->descricaoLocal();
    respostaMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    if (!resposta || !console.aplicarResposta(*resposta).empty()) {
      state.SkipWithError("resposta falhou");
      return;
    }
    const bool abertos = agente.aguardarEvento("aberto c") && agente.aguardarEvento("aberto tela") &&
                         console.aguardarAberto("c") && console.aguardarAberto("tela");
    const auto fim = std::chrono::steady_clock::now();
    if (!abertos) {
      state.SkipWithError("canais não abriram");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(fim - inicio).count());
  }
  // Of that time, until the answer with its candidates was ready.
  state.counters["resposta_pronta_ms"] = benchmark::Counter(respostaMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AberturaDosCanais)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

struct Medida {
  double heapKiB = 0;   // heap in use per agent connection
  double rssKiB = 0;    // resident memory per agent connection
  double threads = 0;   // threads per agent connection
  bool ok = false;
};

// n connected pairs; then the consoles go and the agents' connections stay up (their peers gone,
// as long as ICE has not given up): what remains is the agent's side alone. Then the agents close.
Medida ciclo(std::size_t n) {
  Medida m;
  const std::size_t heap0 = heapEmUso();
  const std::size_t rss0 = rss();
  const std::size_t threads0 = threads();
  {
    std::vector<std::unique_ptr<teste::ConsoleWebrtc>> consoles;
    std::vector<std::unique_ptr<teste::LadoAgente>> agentes;
    for (std::size_t i = 0; i < n; ++i) {
      consoles.push_back(std::make_unique<teste::ConsoleWebrtc>(teste::ConsoleWebrtc::Opcoes{}));
      agentes.push_back(std::make_unique<teste::LadoAgente>());
      if (!teste::negociar(*consoles.back(), *agentes.back()->pc)) return m;
      if (!agentes.back()->aguardarEvento("aberto c") || !agentes.back()->aguardarEvento("aberto tela")) return m;
    }
    consoles.clear();
    const double porConexao = 1.0 / static_cast<double>(n);
    m.heapKiB = (static_cast<double>(heapEmUso()) - static_cast<double>(heap0)) / 1024.0 * porConexao;
    m.rssKiB = (static_cast<double>(rss()) - static_cast<double>(rss0)) / 1024.0 * porConexao;
    m.threads = (static_cast<double>(threads()) - static_cast<double>(threads0)) * porConexao;
  }
  m.ok = true;
  return m;
}

void BM_MemoriaPorConexao(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    // The first cycle also pays GStreamer's one-time costs (plugins, types, caches); the second
    // shows the connections alone, and the heap between the two ends shows what a closed
    // connection leaves behind.
    if (!ciclo(n).ok) {
      state.SkipWithError("conexões não abriram");
      return;
    }
    const std::size_t heapDepoisDoPrimeiro = heapEmUso();
    const Medida m = ciclo(n);
    if (!m.ok) {
      state.SkipWithError("conexões não abriram");
      return;
    }
    state.counters["heap_KiB_por_conexao"] = m.heapKiB;
    state.counters["rss_KiB_por_conexao"] = m.rssKiB;
    state.counters["threads_por_conexao"] = m.threads;
    state.counters["heap_KiB_deixado_por_ciclo"] =
        (static_cast<double>(heapEmUso()) - static_cast<double>(heapDepoisDoPrimeiro)) / 1024.0;
  }
}
BENCHMARK(BM_MemoriaPorConexao)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
