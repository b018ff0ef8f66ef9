// The chat's layout of a long conversation, and the overlay's walk over its strokes, measured on the
// portable side only: a fixed-width measure and a painter that counts. The pixels themselves are
// the backend's, measured there.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/chat_layout.h"
#include "ui/janela_desenho.h"

namespace quorva {
namespace {

struct MedidorLargo : MedidorChat {
  int largura(std::u16string_view s) override { return 7 * static_cast<int>(s.size()); }
  int alturaLinha() override { return 18; }
  Tamanho medirHora(std::string_view h, int) override { return {7 * static_cast<int>(h.size()), 14}; }
  int alturaRotulo(std::string_view, int) override { return 14; }
};

// Messages of 20 to 400 characters, words of 3 to 9 letters: most wrap over several lines.
std::vector<chatMsg> conversa(int n) {
  std::vector<chatMsg> v;
  for (int i = 0; i < n; ++i) {
    std::string texto;
    // The length runs from 20 to 399 characters; for example, i = 11 gives 20 + 407 % 380 = 47.
    // The loop below stops only once that length is reached, so a text can overshoot it by up to
    // one word.
    const int tamanho = 20 + (i * 37) % 380;
    while (static_cast<int>(texto.size()) < tamanho) texto += std::string(3 + (texto.size() * 7 + i) % 7, 'a' + i % 26) + ' ';
    // Messages alternate between the two names, and the flag is true for the odd ones.
    v.push_back({i % 2 ? "Cliente" : "Analista de suporte", texto, "10:00", i % 2 == 1});
  }
  return v;
}

void BM_ChatMedirMilMensagens(benchmark::State& state) {
  const std::vector<chatMsg> msgs = conversa(1000);
  MedidorLargo medidor;
  for (auto _ : state) {
    // The whole layout is rebuilt on every iteration at width 380 and 96 dpi.
    LayoutChat l = chatMedir(380, msgs, medidor, 96);
    benchmark::DoNotOptimize(l.alturaConteudo);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ChatMedirMilMensagens)->Unit(benchmark::kMillisecond);

// Counts what the overlay walks: each polyline adds its number of points and each ellipse adds
// one. Every other call does nothing, so only the walk over the strokes is timed.
struct PintorContador : Pintor {
  long long pontos = 0;
  void retangulo(const RetanguloUi&, CorArgb) override {}
  void elipse(const RetanguloUi&, CorArgb) override { ++pontos; }
  void poligono(std::span<const PontoUi>, CorArgb) override {}
  void polilinha(std::span<const PontoUi> pts, int, CorArgb) override {
    pontos += static_cast<long long>(pts.size());
    benchmark::DoNotOptimize(pts.data());
  }
  void texto(PontoUi, std::string_view, const FonteUi&, CorArgb) override {}
  void recorte(const RetanguloUi&) override {}
  void semRecorte() override {}
};

// A fixed 3200×1080 window with its origin at (-1280, 0), whose text measure always returns zero.
struct JanelaFixa : JanelaAberta {
  struct : Medidor {
    int largura(const FonteUi&, std::string_view) override { return 0; }
    TamanhoUi medir(const FonteUi&, std::string_view) override { return {}; }
  } medidor_;
  int dpi() const override { return 96; }
  TamanhoUi tamanho() const override { return {3200, 1080}; }
  PontoUi origem() const override { return {-1280, 0}; }
  Medidor& medidor() override { return medidor_; }
  void invalidar() override {}
  void beep() override {}
  bool minimizada() const override { return false; }
  void chamarAtencao() override {}
  void abrirMenu(PontoUi, std::span<const ItemMenuUi>) override {}
  void fechar() override {}
  std::string lerAreaTransferencia() override { return {}; }
};

struct JanelaDesenhoNula : JanelaDesenho {
  void abrir() override {}
  void repintar() override {}
  void fechar() override {}
};

// args: strokes, points per stroke.
void BM_DesenhoPintar(benchmark::State& state) {
  const int tracos = static_cast<int>(state.range(0));
  const int porTraco = static_cast<int>(state.range(1));
  JanelaDesenhoNula janelaDesenho;
  Desenho desenho(janelaDesenho, [](auto, auto) { return true; });
  std::vector<PontoNormal> pedido(400);
  for (int t = 0; t < tracos; ++t) {
    // Each stroke arrives in batches of at most 400 points; for example, 5000 points make 12
    // batches of 400 and one of 200.
    for (int feitos = 0; feitos < porTraco; feitos += 400) {
      const int n = std::min(400, porTraco - feitos);
      for (int k = 0; k < n; ++k) {
        // f goes from 0 to just under 1 along each stroke, and y = (t + f) / (tracos + 1) stays
        // below 1, so the strokes are stacked diagonals that stay inside the normalized area.
        const double f = static_cast<double>(feitos + k) / porTraco;
        pedido[k] = {f, (t + f) / (tracos + 1)};
      }
      desenho.desenhoRecebido(&desenho, "p", t, std::span(pedido).first(n));
    }
  }
  ControleDesenho controle(desenho, [] { return Retangulo{0, 0, 1920, 1080}; });
  JanelaFixa janela;
  controle.aberta(janela);
  PintorContador pintor;
  for (auto _ : state) controle.pintar(pintor);
  // pontos accumulates over every iteration, so the items reported are all the points visited
  // across the run.
  state.SetItemsProcessed(pintor.pontos);
}
BENCHMARK(BM_DesenhoPintar)->Args({200, 5000})->Args({20, 200})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorva
