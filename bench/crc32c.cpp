// CRC-32C over one 1920×1080 BGRX picture (the change check every capture cycle pays), next to
// the floor of reading those bytes at all.
#include <benchmark/benchmark.h>

#include <span>

#include "quadro_sintetico.h"
#include "screen/crc32c.h"

namespace quorva {
namespace {

// Arguments: bytes read from the picture; 65536 stays in cache, the whole picture does not.
std::span<const std::uint8_t> parte(const bench::QuadroSintetico& q, const benchmark::State& state) {
  return q.bytes().first(static_cast<std::size_t>(state.range(0)));
}

constexpr std::int64_t kQuadro = std::int64_t{bench::QuadroSintetico::kPasso} * bench::QuadroSintetico::kAltura;

void BM_lerMemoria(benchmark::State& state) {
  bench::QuadroSintetico q;
  const auto d = parte(q, state);
  for (auto _ : state) benchmark::DoNotOptimize(bench::lerTudo(d));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_lerMemoria)->Arg(65536)->Arg(kQuadro);

void BM_crc32cSse42(benchmark::State& state) {
  if (!crc32cSse42Disponivel()) {
    state.SkipWithError("sem SSE4.2");
    return;
  }
  bench::QuadroSintetico q;
  const auto d = parte(q, state);
  for (auto _ : state) benchmark::DoNotOptimize(crc32cSse42(0, d));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_crc32cSse42)->Arg(65536)->Arg(kQuadro);

void BM_crc32cTabela(benchmark::State& state) {
  bench::QuadroSintetico q;
  const auto d = parte(q, state);
  for (auto _ : state) benchmark::DoNotOptimize(crc32cTabela(0, d));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_crc32cTabela)->Arg(65536)->Arg(kQuadro);

}  // namespace
}  // namespace quorva
