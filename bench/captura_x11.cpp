// Screen capture on X11 at 1920x1080: a fresh picture with XShm and with XGetImage next to the floor
// of one frame copy, and the answer for an unchanged screen with DAMAGE.
#include "platform/linux/x11/captura_x11.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/xvfb.h"

namespace quorva {
namespace {

constexpr Retangulo kTela{0, 0, 1920, 1080};

// The fresh-picture cases run on a server without DAMAGE, so that every call reads the pixels.
teste::Xvfb& servidorSemDamage() {
  static teste::Xvfb x("1920x1080x24", [] {
    teste::OpcoesXvfb o;
    o.semExtensao = {"DAMAGE"};
    return o;
  }());
  return x;
}

teste::Xvfb& servidorComDamage() {
  static teste::Xvfb x("1920x1080x24");
  return x;
}

void capturarSempre(benchmark::State& state, teste::Xvfb& servidor, CapturaX11::Metodo metodo, StatusCaptura esperado) {
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay(servidor.display()));
  estado.attach();
  auto captura = CapturaX11::criar(estado, metodo);
  if (!captura || captura->capturar(kTela).status != StatusCaptura::ok) {
    state.SkipWithError("sem captura");
    return;
  }
  state.SetLabel(captura->descricao());
  for (auto _ : state) {
    const auto r = captura->capturar(kTela);
    if (r.status != esperado) {
      state.SkipWithError("status inesperado");
      return;
    }
    benchmark::DoNotOptimize(r.imagem.pixels[0]);
  }
  state.SetBytesProcessed(state.iterations() * kTela.largura() * kTela.altura() * 4);
}

// The floor of a fresh picture: the server copies the frame once into shared memory, so one copy
// of as many bytes is the least any capture can cost.
void BM_PisoCopia1080p(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(kTela.largura() * kTela.altura() * 4);
  std::vector<std::uint8_t> origem(bytes, 0x5a);
  std::vector<std::uint8_t> destino(bytes);
  for (auto _ : state) {
    std::memcpy(destino.data(), origem.data(), bytes);
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PisoCopia1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_XShm1080p(benchmark::State& state) {
  capturarSempre(state, servidorSemDamage(), CapturaX11::Metodo::automatico, StatusCaptura::ok);
}
BENCHMARK(BM_XShm1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_XGetImage1080p(benchmark::State& state) {
  capturarSempre(state, servidorSemDamage(), CapturaX11::Metodo::xgetimage, StatusCaptura::ok);
}
BENCHMARK(BM_XGetImage1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A static screen: the round trip through the event loop and nothing else.
void BM_Inalterada1080p(benchmark::State& state) {
  capturarSempre(state, servidorComDamage(), CapturaX11::Metodo::automatico, StatusCaptura::inalterada);
}
BENCHMARK(BM_Inalterada1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One pixel changes before each call: the round trip plus a full XShm read.
void BM_MudancaPequena1080p(benchmark::State& state) {
  teste::Xvfb& servidor = servidorComDamage();
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay(servidor.display()));
  estado.attach();
  auto captura = CapturaX11::criar(estado);
  auto pintor = ConexaoX11::abrir(servidor.display());
  if (!captura || !pintor) {
    state.SkipWithError("sem captura");
    return;
  }
  Display* d = pintor->display();
  const GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
  XSetSubwindowMode(d, gc, IncludeInferiors);
  unsigned long cor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    XSetForeground(d, gc, ++cor & 0xffffff);
    XDrawPoint(d, DefaultRootWindow(d), gc, 100, 100);
    XSync(d, False);
    state.ResumeTiming();
    const auto r = captura->capturar(kTela);
    if (r.status != StatusCaptura::ok) {
      state.SkipWithError("status inesperado");
      break;
    }
  }
  XFreeGC(d, gc);
}
BENCHMARK(BM_MudancaPequena1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace quorva
