// The image work of one frame at each JPEG level, from a 1920×1080 BGRX capture: the scaling to
// the level's width and the encoding at its quality, each next to a floor measured alongside.
#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <turbojpeg.h>

#include <memory>

#include "quadro_sintetico.h"
#include "screen/escala.h"
#include "screen/estado_tela.h"
#include "screen/jpeg.h"

namespace quorva {
namespace {

const NivelJpeg& nivel(const benchmark::State& state) { return niveisJpeg[static_cast<std::size_t>(state.range(0))]; }

// Floor of scaling: reading the source picture once.
void BM_escalaPiso(benchmark::State& state) {
  bench::QuadroSintetico q;
  for (auto _ : state) benchmark::DoNotOptimize(bench::lerTudo(q.bytes()));
}
BENCHMARK(BM_escalaPiso)->Unit(benchmark::kMillisecond);

void BM_escala(benchmark::State& state) {
  bench::QuadroSintetico q;
  Escala escala;
  for (auto _ : state) benchmark::DoNotOptimize(escala.reduzir(q.imagem(), nivel(state).larguraMaxima).pixels);
}
BENCHMARK(BM_escala)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The picture as the level encodes it: scaled where the level is narrower than the capture.
struct ImagemDoNivel {
  bench::QuadroSintetico q;
  Escala escala;
  ImagemTela imagem;
  explicit ImagemDoNivel(int larguraMaxima) : imagem(escala.reduzir(q.imagem(), larguraMaxima)) {}
};

// Floor of encoding: libjpeg-turbo itself on the same picture, output buffer made once.
void BM_jpegPiso(benchmark::State& state) {
  ImagemDoNivel d(nivel(state).larguraMaxima);
  std::unique_ptr<void, int (*)(tjhandle)> h(tjInitCompress(), tjDestroy);
  const unsigned long cap = tjBufSize(d.imagem.largura, d.imagem.altura, TJSAMP_420);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> saida(tjAlloc(static_cast<int>(cap)), tjFree);
  for (auto _ : state) {
    unsigned char* p = saida.get();
    unsigned long tamanho = cap;
    tjCompress2(h.get(), d.imagem.pixels, d.imagem.largura, d.imagem.passo, d.imagem.altura, TJPF_BGRX, &p, &tamanho,
                TJSAMP_420, nivel(state).qualidade, TJFLAG_NOREALLOC | TJFLAG_FASTDCT);
    benchmark::DoNotOptimize(tamanho);
  }
}
BENCHMARK(BM_jpegPiso)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_jpeg(benchmark::State& state) {
  ImagemDoNivel d(nivel(state).larguraMaxima);
  CodificadorJpeg jpeg;
  std::size_t tamanho = 0;
  for (auto _ : state) {
    auto r = jpeg.codificar(d.imagem, nivel(state).qualidade);
    if (!r) {
      state.SkipWithError(r.falha().texto.c_str());
      return;
    }
    tamanho = r->size();
  }
  state.counters["KB"] = static_cast<double>(tamanho) / 1024;
}
BENCHMARK(BM_jpeg)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
