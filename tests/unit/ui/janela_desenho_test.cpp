/*
 * Tests ControleDesenho painting the strokes that a Desenho has received onto an overlay window.
 * Normalised stroke points are mapped into the captured rectangle, or into the whole window when
 * there is no capture, then shifted by the window's origin on the virtual screen. A single point
 * is painted as a red dot and a longer stroke as a red polyline. The dot size and line width grow
 * with DPI.
 */
#include "ui/janela_desenho.h"

#include <gtest/gtest.h>

#include "unit/ui/ui_falsa.h"

namespace quorva {
namespace {

using teste::JanelaAbertaFalsa;
using teste::OpPintura;
using teste::opElipse;
using teste::PintorGravador;

struct JanelaDesenhoNula : JanelaDesenho {
  void abrir() override {}
  void repintar() override {}
  void fechar() override {}
};

// capturado is in screen coordinates. origem and tamanho describe the overlay window. Each inner
// vector is one stroke of points between 0 and 1.
struct CasoSobreposicao {
  const char* nome;
  Retangulo capturado;
  PontoUi origem;
  TamanhoUi tamanho;
  int dpi;
  std::vector<std::vector<PontoNormal>> tracos;
  std::vector<OpPintura> esperado;
};

void PrintTo(const CasoSobreposicao& c, std::ostream* os) { *os << c.nome; }

class PinturaSobreposicao : public ::testing::TestWithParam<CasoSobreposicao> {};

TEST_P(PinturaSobreposicao, SoOsTracosEmVermelho) {
  const CasoSobreposicao& c = GetParam();
  JanelaDesenhoNula janelaDesenho;
  Desenho desenho(janelaDesenho, [](auto, auto) { return true; });
  for (std::size_t i = 0; i < c.tracos.size(); ++i) {
    // Each stroke is delivered with its index as its id.
    desenho.desenhoRecebido(&desenho, "p", static_cast<std::int64_t>(i), c.tracos[i]);
  }
  // The capture rectangle is read through this function, which here returns the case's fixed
  // value.
  ControleDesenho controle(desenho, [&] { return c.capturado; });
  JanelaAbertaFalsa janela;
  janela.dpi_ = c.dpi;
  janela.origem_ = c.origem;
  janela.tamanho_ = c.tamanho;
  controle.aberta(janela);
  PintorGravador p;
  controle.pintar(p);
  EXPECT_EQ(p.ops, c.esperado);
}

OpPintura linha(std::vector<PontoUi> pts, int largura) {
  return teste::op(OpPintura::Tipo::polilinha, {}, 0xFFFF0000, std::move(pts), largura);
}

// A point maps to left + x · (w − 1), truncated, minus the window origin. For example, (0.5, 0.5)
// gives 959.5, then 959 + 1280 = 2239, and 539. Dots are 10 px across at 96 DPI and 14 at 144,
// while lines are 5 and 7 px wide. 0.25 · 1919 = 479.75, which is truncated to 479. A dot at (0,
// 0) is centred on the corner and extends off the window. With no capture, (0.5, 0.5) lands at the
// window's centre, (1600, 540).
INSTANTIATE_TEST_SUITE_P(
    Casos, PinturaSobreposicao,
    ::testing::Values(
        // A monitor of 1920 × 1080 with a second one on its left: (1, 1) is its last pixel.
        CasoSobreposicao{"DoisMonitores144",
                         {0, 0, 1920, 1080},
                         {-1280, 0},
                         {3200, 1080},
                         144,
                         {{{1, 1}}, {{0, 0}, {0.5, 0.5}}},
                         {opElipse({3199 - 7, 1079 - 7, 14, 14}, 0xFFFF0000), linha({{1280, 0}, {2239, 539}}, 7)}},
        CasoSobreposicao{"UmMonitor96",
                         {0, 0, 1920, 1080},
                         {0, 0},
                         {1920, 1080},
                         96,
                         {{{0.25, 0.5}, {0.5, 0.5}, {1, 0}}, {{0, 0}}},
                         {linha({{479, 539}, {959, 539}, {1919, 0}}, 5), opElipse({-5, -5, 10, 10}, 0xFFFF0000)}},
        // No capture yet: over the whole virtual screen.
        CasoSobreposicao{"SemCaptura",
                         {},
                         {-1280, 0},
                         {3200, 1080},
                         96,
                         {{{0.5, 0.5}}},
                         {opElipse({1600 - 5, 540 - 5, 10, 10}, 0xFFFF0000)}},
        CasoSobreposicao{"SemTracos", {0, 0, 1920, 1080}, {0, 0}, {1920, 1080}, 96, {}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A close request closes the overlay window once.
TEST(ControleDesenho, FecharPedidoFechaAJanela) {
  JanelaDesenhoNula janelaDesenho;
  Desenho desenho(janelaDesenho, [](auto, auto) { return true; });
  ControleDesenho controle(desenho, [] { return Retangulo{}; });
  JanelaAbertaFalsa janela;
  controle.aberta(janela);
  EventoUi e;
  e.tipo = EventoUi::Tipo::fechar;
  controle.evento(e);
  EXPECT_EQ(janela.fechamentos, 1);
}

}  // namespace
}  // namespace quorva
