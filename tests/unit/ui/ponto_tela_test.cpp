/*
 * Checks drPontoTela, which turns a normalized point into a window pixel, and drLarguraCaneta,
 * which scales a pen width by DPI. Each CasoPonto row holds a capture rectangle, a virtual screen,
 * a fraction pair and the expected pixel. The suite runs once per row and uses nome as the test
 * name, and the rows pin down the edge rules.
 */
#include "ui/ponto_tela.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorva {
namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct CasoPonto {
  std::string nome;
  Retangulo capturado, telaVirtual;
  PontoNormal p;
  Ponto esperado;
};

void PrintTo(const CasoPonto& c, std::ostream* os) { *os << c.nome; }

class DrPontoTela : public ::testing::TestWithParam<CasoPonto> {};

TEST_P(DrPontoTela, CoordenadasDaJanela) {
  const auto& c = GetParam();
  EXPECT_EQ(drPontoTela(c.capturado, c.telaVirtual, c.p), c.esperado);
}

const Retangulo fullHd{0, 0, 1920, 1080};
// Read as left, top, right, bottom, this screen runs from x -1280 to 1920, so it is 3200 px wide.
// A captured point at screen x 1919 therefore lands at window x 3199.
const Retangulo comMonitorAEsquerda{-1280, 0, 1920, 1080};

// With a capture, each fraction scales the width minus one and truncates (0.5 × 1919 = 959). With
// no capture or a zero-width one, it scales the full virtual size (0.25 × 1080 = 270). Huge values
// clamp to the int range, and NaN lands on the capture's origin.
INSTANTIATE_TEST_SUITE_P(
    Casos, DrPontoTela,
    ::testing::Values(CasoPonto{"canto_final", fullHd, fullHd, {1, 1}, {1919, 1079}},
                      CasoPonto{"origem", fullHd, fullHd, {0, 0}, {0, 0}},
                      CasoPonto{"meio_trunca", fullHd, fullHd, {0.5, 0.5}, {959, 539}},
                      CasoPonto{"monitor_a_esquerda", fullHd, comMonitorAEsquerda, {1, 1}, {3199, 1079}},
                      CasoPonto{"monitor_a_esquerda_origem", fullHd, comMonitorAEsquerda, {0, 0}, {1280, 0}},
                      CasoPonto{"capturado_o_da_esquerda", {-1280, 0, 0, 1024}, comMonitorAEsquerda, {1, 1}, {1279, 1023}},
                      CasoPonto{"sem_captura", {}, comMonitorAEsquerda, {1, 1}, {3200, 1080}},
                      CasoPonto{"sem_captura_meio", {}, comMonitorAEsquerda, {0.5, 0.25}, {1600, 270}},
                      CasoPonto{"captura_vazia", {100, 100, 100, 500}, fullHd, {0.5, 0.5}, {960, 540}},
                      CasoPonto{"enormes", fullHd, fullHd, {1e300, -1e300}, {intMax, intMin}},
                      CasoPonto{"enormes_sem_captura", {}, fullHd, {-1e300, 1e300}, {intMin, intMax}},
                      CasoPonto{"nan", fullHd, comMonitorAEsquerda, {nan, nan}, {1280, 0}}),
    [](const auto& info) { return info.param.nome; });

// These fit five pixels scaled by dpi/96, truncated, with five as the floor: 144 gives 7.5, then
// 7.
TEST(DrLarguraCaneta, CincoPixelsA96) {
  EXPECT_EQ(drLarguraCaneta(96), 5);
  EXPECT_EQ(drLarguraCaneta(144), 7);
  EXPECT_EQ(drLarguraCaneta(72), 5);
  EXPECT_EQ(drLarguraCaneta(192), 10);
}

}  // namespace
}  // namespace quorva
