#include <benchmark/benchmark.h>

#include "core/senha.h"

namespace quorva {
namespace {

// One offer check or password change pays one hashPW.
void BM_hashPW(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hashPW("0123456789abcdef", "senha-de-teste"));
}
BENCHMARK(BM_hashPW)->Unit(benchmark::kMillisecond);

void BM_validarSenhaNova(benchmark::State& state) {
  const std::string senha = "çãõéàêíú senha longa de teste";
  for (auto _ : state) benchmark::DoNotOptimize(validarSenhaNova(senha));
}
BENCHMARK(BM_validarSenhaNova);

}  // namespace
}  // namespace quorva
