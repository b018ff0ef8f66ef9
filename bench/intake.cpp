// Intake of incoming signalling payloads: the drop decision under overload, the hand-over to the
// workers with handlers that reject quickly (a message sealed under another key; the replay
// check), and the replay check alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/registro.h"
#include "signal/entrada_mensagens.h"
#include "signal/envelope.h"
#include "signal/sids.h"

namespace quorva {
namespace {

// Drop notices would otherwise go to the terminal.
struct LogDescartado final : SaidaLog {
  void escrever(std::string_view) const noexcept override {}
};

void silenciarLog() {
  static const bool feito = [] {
    direcionarLog(std::make_shared<LogDescartado>());
    return true;
  }();
  (void)feito;
}

// The timed loop of the intake figures: one payload from proximo per iteration, offered again
// while every slot is busy; the refusals per message tell how often that was.
template <typename Proximo>
void medirEntrada(benchmark::State& state, EntradaMensagens& entrada,
                  const std::shared_ptr<const TratadorMensagem>& tratador, Proximo proximo) {
  std::uint64_t recusas = 0;
  for (auto _ : state) {
    const std::string& payload = proximo();
    while (!entrada.tratar(payload, tratador)) {
      ++recusas;
      std::this_thread::yield();
    }
  }
  entrada.aguardarTratamentos();
  state.SetItemsProcessed(state.iterations());
  state.counters["recusas_por_msg"] =
      benchmark::Counter(static_cast<double>(recusas) / static_cast<double>(state.iterations()));
}

// Every slot busy: each call is a drop (counted, logged every 50th).
void BM_TratarDescartando(benchmark::State& state) {
  silenciarLog();
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  std::atomic<bool> soltar{false};
  const auto preso = std::make_shared<const TratadorMensagem>([&](const std::string&) { soltar.wait(false); });
  for (int i = 0; i < vagas.total(); ++i) entrada.tratar("x", preso);
  const std::string payload(400, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(entrada.tratar(payload, preso));
  state.SetItemsProcessed(state.iterations());
  soltar = true;
  soltar.notify_all();
}
BENCHMARK(BM_TratarDescartando);

// A stream of payloads whose handler does what a replayed offer costs after opening: the replay
// check. A payload refused for lack of a slot is offered again, so the figure is what the intake
// takes in per second with 8 workers.
void BM_TratarComSeenSid(benchmark::State& state) {
  silenciarLog();
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  SidsVistos sids;
  const auto tratador = std::make_shared<const TratadorMensagem>(
      [&](const std::string& p) { benchmark::DoNotOptimize(sids.seenSid(p)); });
  std::uint64_t n = 0;
  medirEntrada(state, entrada, tratador, [&n] { return "sid-" + std::to_string(n++ % 4096); });
}
BENCHMARK(BM_TratarComSeenSid)->UseRealTime();

// What the intake takes in per second when every payload is a well-formed envelope sealed under
// another key: the handler's open fails at the authentication tag, as for anyone without the key.
void BM_TratarAbrindoComChaveErrada(benchmark::State& state) {
  silenciarLog();
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  ChaveComputador certa{};
  ChaveComputador errada{};
  certa[0] = 1;
  errada[0] = 2;
  const auto selado = seal(certa, Msg{"offer", "v", "sid-1", 1765880000000, std::string(2000, 'a'), "Ana", "x"});
  if (!selado) {
    state.SkipWithError(selado.falha().texto.c_str());
    return;
  }
  const auto tratador = std::make_shared<const TratadorMensagem>(
      [&](const std::string& p) { benchmark::DoNotOptimize(open(errada, p).ok()); });
  medirEntrada(state, entrada, tratador, [&]() -> const std::string& { return *selado; });
}
BENCHMARK(BM_TratarAbrindoComChaveErrada)->UseRealTime();

// The replay check alone, with n ids remembered (at the cap, half the checks find it full).
void BM_SeenSid(benchmark::State& state) {
  silenciarLog();
  SidsVistos sids;
  const auto n = static_cast<std::uint64_t>(state.range(0));
  for (std::uint64_t i = 0; i < n; ++i) sids.seenSid("sid-" + std::to_string(i));
  std::uint64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sids.seenSid("sid-" + std::to_string(i++ % (2 * n))));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeenSid)->Arg(1000)->Arg(static_cast<std::int64_t>(kMaximoSidsLembrados));

}  // namespace
}  // namespace quorva
