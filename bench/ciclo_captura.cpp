// One capture cycle of a changing 1920×1080 screen at level 3 (no scaling at that width): the
// checksum, the JPEG at quality 75 and the chunks on a channel, next to the sum of the floors of
// its parts (reading the picture, libjpeg-turbo alone, copying the JPEG once).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <vector>

#include "quadro_sintetico.h"
#include "screen/crc32c.h"
#include "screen/estado_tela.h"
#include "screen/jpeg.h"
#include "screen/quadros.h"

namespace quorva {
namespace {

// A channel that takes every message and keeps nothing.
class CanalNulo final : public CanalDados {
 public:
  CanalNulo() : CanalDados("tela") {}
  Erro enviarTexto(std::string_view) override { return {}; }
  Erro enviarBinario(std::span<const std::uint8_t> d) override {
    benchmark::DoNotOptimize(d.data());
    return {};
  }
  std::uint64_t bufferedAmount() const override { return 0; }
  bool estaAberto() const override { return true; }
  void fechar() override {}
};

constexpr int kQualidade = niveisJpeg[3].qualidade;

void BM_cicloNivel3(benchmark::State& state) {
  bench::QuadroSintetico q;
  CodificadorJpeg jpeg;
  CanalNulo canal;
  std::uint32_t numero = 0;
  for (auto _ : state) {
    q.mudar();
    const ImagemTela im = q.imagem();
    benchmark::DoNotOptimize(
        crc32c(0, std::span(im.pixels, static_cast<std::size_t>(im.passo) * static_cast<std::size_t>(im.altura))));
    auto r = jpeg.codificar(im, kQualidade);
    if (!r) {
      state.SkipWithError(r.falha().texto.c_str());
      return;
    }
    sendFrame(canal, ++numero, *r);
  }
}
BENCHMARK(BM_cicloNivel3)->Unit(benchmark::kMillisecond);

void BM_cicloNivel3SomaDosPisos(benchmark::State& state) {
  bench::QuadroSintetico q;
  std::unique_ptr<void, int (*)(tjhandle)> h(tjInitCompress(), tjDestroy);
  const unsigned long cap = tjBufSize(q.kLargura, q.kAltura, TJSAMP_420);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> saida(tjAlloc(static_cast<int>(cap)), tjFree);
  std::vector<std::uint8_t> copia(cap);
  for (auto _ : state) {
    q.mudar();
    const ImagemTela im = q.imagem();
    benchmark::DoNotOptimize(bench::lerTudo(q.bytes()));
    unsigned char* p = saida.get();
    unsigned long tamanho = cap;
    tjCompress2(h.get(), im.pixels, im.largura, im.passo, im.altura, TJPF_BGRX, &p, &tamanho, TJSAMP_420, kQualidade,
                TJFLAG_NOREALLOC | TJFLAG_FASTDCT);
    std::memcpy(copia.data(), p, tamanho);
    benchmark::DoNotOptimize(copia.data());
  }
}
BENCHMARK(BM_cicloNivel3SomaDosPisos)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
