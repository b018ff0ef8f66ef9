// The video encoder with the system's ffmpeg (libvpx): frames per second at 1920 × 1080 offered
// flat out; at 15 fps, the child's share of one core and the time from oferecer() to the call that
// hands that frame's packets to the track. Also the I420 conversion each frame costs on the way in.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/posix/processos_linux.h"
#include "quadro_sintetico.h"
#include "screen/ffmpeg.h"
#include "screen/quadro_i420.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Frames the track received, and when.
struct Saida {
  std::mutex mu;
  std::condition_variable cv;
  std::size_t quadros = 0;
  std::vector<std::chrono::duration<double, std::milli>> latencias;

  void enviar(std::span<const std::span<const std::uint8_t>>, Relogio::time_point captura) {
    const auto agora = Relogio::now();
    {
      std::lock_guard lk(mu);
      ++quadros;
      latencias.push_back(agora - captura);
    }
    cv.notify_all();
  }
  void esperarAte(std::size_t n, std::chrono::milliseconds limite) {
    std::unique_lock lk(mu);
    cv.wait_for(lk, limite, [&] { return quadros >= n; });
  }
};

std::unique_ptr<FonteCodificador> fonte(ProcessosLinux& processos, Saida& saida) {
  auto f = fonteFfmpeg(AmbienteFfmpeg{processos, "/tmp", std::thread::hardware_concurrency(),
                                      [&saida](auto pacotes, auto captura) { saida.enviar(pacotes, captura); }, {}, {}});
  return f;
}

double segundosCpuDosFilhos() {
  rusage r{};
  ::getrusage(RUSAGE_CHILDREN, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_conversaoI420(benchmark::State& state) {
  const int fator = static_cast<int>(state.range(0));
  bench::QuadroSintetico q;
  ConversorI420 conv;
  const int w = bench::QuadroSintetico::kLargura / fator, h = bench::QuadroSintetico::kAltura / fator;
  std::vector<std::uint8_t> i420(tamanhoI420(w, h));
  for (auto _ : state) benchmark::DoNotOptimize(conv.converter(q.imagem(), w, h, i420));
}
// 1: 1920 × 1080 as it is; 2: halved to 960 × 540 first (the path of screens wider than 2560).
BENCHMARK(BM_conversaoI420)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One iteration: one 1080p frame offered (waiting for room) and, at the end, all of them out.
void BM_codificador1080pSemLimite(benchmark::State& state) {
  ProcessosLinux processos;
  Saida saida;
  auto f = fonte(processos, saida);
  auto cod = f->iniciar(1920, 1080, 1920, 1080);
  if (!cod) {
    state.SkipWithError(cod.falha().texto.c_str());
    return;
  }
  bench::QuadroSintetico q;
  std::size_t aceitos = 0;
  for (auto _ : state) {
    q.mudar();
    while (!(*cod)->oferecer(q.imagem(), Relogio::now())) {
      std::unique_lock lk(saida.mu);
      saida.cv.wait_for(lk, 2ms);
    }
    ++aceitos;
  }
  saida.esperarAte(aceitos, 30s);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(saida.quadros), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_codificador1080pSemLimite)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// 150 frames at 15 fps (10 s): CPU of the child, and latency from oferecer to the track.
void BM_codificador1080p15fps(benchmark::State& state) {
  for (auto _ : state) {
    ProcessosLinux processos;
    Saida saida;
    auto f = fonte(processos, saida);
    const double cpuAntes = segundosCpuDosFilhos();
    const auto inicio = Relogio::now();
    {
      auto cod = f->iniciar(1920, 1080, 1920, 1080);
      if (!cod) {
        state.SkipWithError(cod.falha().texto.c_str());
        return;
      }
      bench::QuadroSintetico q;
      constexpr int kQuadros = 150;
      for (int i = 0; i < kQuadros; ++i) {
        std::this_thread::sleep_until(inicio + i * std::chrono::microseconds(66667));
        q.mudar();
        (*cod)->oferecer(q.imagem(), Relogio::now());
      }
      saida.esperarAte(kQuadros, 10s);
    }  // the encoder is stopped and its child waited for: its CPU time is counted
    const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    auto lat = saida.latencias;
    std::sort(lat.begin(), lat.end());
    state.counters["cpu_pct_de_um_nucleo"] = 100.0 * (segundosCpuDosFilhos() - cpuAntes) / segundos;
    state.counters["quadros"] = static_cast<double>(lat.size());
    if (!lat.empty()) {
      state.counters["latencia_mediana_ms"] = lat[lat.size() / 2].count();
      state.counters["latencia_p95_ms"] = lat[std::min(lat.size() - 1, lat.size() * 95 / 100)].count();
    }
  }
}
BENCHMARK(BM_codificador1080p15fps)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
