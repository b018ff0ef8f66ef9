// One repaint of the drawing overlay on a 1920x1080 Xvfb through the real window backend: the
// controller's strokes painted with cairo, the frame sent to the server, and (no compositing
// manager on Xvfb) the see-through shape made from the painted pixels. Timed from the request to
// the server having handled the frame.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/linux/ui/ui_x11.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

teste::Xvfb& servidor() {
  static teste::Xvfb x("1920x1080x24");
  return x;
}

// Strokes as a pen leaves them: small steps from a starting point, kept on the screen.
std::vector<std::vector<PontoUi>> tracos(int n, int pontos) {
  std::vector<std::vector<PontoUi>> t(static_cast<std::size_t>(n));
  unsigned semente = 12345;
  const auto passo = [&semente] {
    semente = semente * 1103515245U + 12345U;
    return static_cast<int>((semente >> 16) % 7) - 3;
  };
  for (int i = 0; i < n; ++i) {
    PontoUi p{100 + (i * 37) % 1700, 100 + (i * 53) % 880};
    auto& traco = t[static_cast<std::size_t>(i)];
    traco.reserve(static_cast<std::size_t>(pontos));
    for (int k = 0; k < pontos; ++k) {
      p.x = std::clamp(p.x + passo(), 0, 1919);
      p.y = std::clamp(p.y + passo(), 0, 1079);
      traco.push_back(p);
    }
  }
  return t;
}

class Desenho final : public ControleJanela {
 public:
  explicit Desenho(std::vector<std::vector<PontoUi>> t) : tracos_(std::move(t)) {}
  void aberta(JanelaAberta&) override {}
  void pintar(Pintor& p) override {
    for (const auto& t : tracos_) p.polilinha(t, 4, 0xFFFF0000);
  }
  void evento(const EventoUi&) override {}
  CursorUi cursor(PontoUi) override { return CursorUi::seta; }

 private:
  std::vector<std::vector<PontoUi>> tracos_;
};

void BM_RepintarSobreposicao(benchmark::State& state) {
  UiX11 ui(OrigemSessaoX11::soDisplay(servidor().display()));
  OpcoesJanela o;
  o.tipo = TipoJanelaUi::sobreposicao;
  auto fio = ui.abrir(o, std::make_unique<Desenho>(tracos(static_cast<int>(state.range(0)),
                                                         static_cast<int>(state.range(1)))),
                      {});
  std::mutex mu;
  std::condition_variable cv;
  std::uint64_t feitos = 0;
  // Asks for a repaint, then a round trip on the window's connection after it.
  const auto repintar = [&] {
    const std::uint64_t alvo = feitos + 1;
    fio->postar([](ControleJanela&, JanelaAberta& j) { j.invalidar(); });
    fio->postar([&](ControleJanela&, JanelaAberta& j) {
      (void)j.minimizada();
      const std::lock_guard<std::mutex> l(mu);
      ++feitos;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [&] { return feitos >= alvo; });
  };
  repintar();
  for (auto _ : state) repintar();
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
  fio->fechar();
}
BENCHMARK(BM_RepintarSobreposicao)->Args({20, 200})->Args({200, 5000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorva
