// Cost of cutting one VP8 frame into RTP packets: a 1080p key frame (~100 KB) and a delta frame
// (~10 KB), next to the floor of copying the same bytes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "screen/rtp_vp8.h"

namespace quorva {
namespace {

std::vector<std::uint8_t> quadro(std::size_t n) {
  std::vector<std::uint8_t> q(n);
  std::mt19937 g(7);
  for (auto& b : q) b = static_cast<std::uint8_t>(g());
  return q;
}

void BM_empacotar(benchmark::State& state) {
  const auto q = quadro(static_cast<std::size_t>(state.range(0)));
  auto emp = EmpacotadorVp8::comInicioAleatorio();
  std::uint32_t ts = 0;
  std::size_t pacotes = 0;
  for (auto _ : state) {
    const auto p = emp.empacotar(q, ts += 6000);
    pacotes = p.size();
    benchmark::DoNotOptimize(p.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["pacotes"] = static_cast<double>(pacotes);
}
BENCHMARK(BM_empacotar)->Arg(100 * 1000)->Arg(10 * 1000);

// Floor: one copy of the frame into a buffer made once.
void BM_empacotarPiso(benchmark::State& state) {
  const auto q = quadro(static_cast<std::size_t>(state.range(0)));
  std::vector<std::uint8_t> destino(q.size());
  for (auto _ : state) {
    std::memcpy(destino.data(), q.data(), q.size());
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_empacotarPiso)->Arg(100 * 1000)->Arg(10 * 1000);

}  // namespace
}  // namespace quorva
