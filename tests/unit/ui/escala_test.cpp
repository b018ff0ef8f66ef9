/*
 * Checks two layout helpers. Escala(dpi).s(n) scales a 96-DPI length by dpi/96 and rounds to the
 * nearest pixel, treating any DPI below 96 as 96. arred splits a rounded rectangle into two
 * overlapping rectangles and four corner ellipses, shrinking the radius when the box is too small
 * for it.
 */
#include "ui/escala.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

// One scaling case: the DPI, a length in 96-DPI pixels and its expected scaled length. For
// example, 144 DPI and 380 give 380 · 1.5 = 570.
struct CasoEscala {
  int dpi;
  int n;
  int esperado;
};

class EscalaS : public ::testing::TestWithParam<CasoEscala> {};

TEST_P(EscalaS, ArredondaAoPixel) {
  const auto& c = GetParam();
  EXPECT_EQ(Escala(c.dpi).s(c.n), c.esperado) << "dpi " << c.dpi << " n " << c.n;
}

// 120 DPI turns 14 into 17.5, which rounds to 18. A DPI of 0 is raised to 96, so 66 stays 66.
INSTANTIATE_TEST_SUITE_P(Casos, EscalaS,
                         ::testing::Values(CasoEscala{96, 14, 14}, CasoEscala{144, 380, 570}, CasoEscala{144, 540, 810},
                                           CasoEscala{144, 320, 480}, CasoEscala{144, 1, 2},  // 1.5 rounds up
                                           CasoEscala{120, 14, 18}, CasoEscala{120, 1, 1},    // 1.25 rounds down
                                           CasoEscala{72, 14, 14},  // below 96 counts as 96
                                           CasoEscala{0, 66, 66}, CasoEscala{192, 6, 12}));

TEST(Escala, DpiAbaixoDe96ViraDe96) {
  EXPECT_EQ(Escala(72).dpi(), 96);
  EXPECT_EQ(Escala(96).dpi(), 96);
  EXPECT_EQ(Escala(144).dpi(), 144);
}

// The box to round, the requested radius, and the pieces arred should return for them.
struct CasoArred {
  Caixa caixa;
  int r;
  PecasArred esperado;
};

class Arred : public ::testing::TestWithParam<CasoArred> {};

TEST_P(Arred, PecasDoRetanguloArredondado) {
  const auto& c = GetParam();
  const PecasArred p = arred(c.caixa.x, c.caixa.y, c.caixa.w, c.caixa.h, c.r);
  EXPECT_EQ(p.r, c.esperado.r);
  EXPECT_EQ(p.retangulos, c.esperado.retangulos);
  EXPECT_EQ(p.elipses, c.esperado.elipses);
}

// In the first case, the horizontal rectangle is inset by r on the left and right: 10 + 8 = 18 and
// 100 − 16 = 84. The vertical rectangle is inset by r at the top and bottom: 28 and 24. Each
// corner ellipse is 2r = 16 across, placed at 94 = 110 − 16 and 44 = 60 − 16. In the second case
// the radius becomes 11 / 2 = 5. In the third it becomes 6 / 2 = 3, which leaves the horizontal
// rectangle 0 wide.
INSTANTIATE_TEST_SUITE_P(
    Casos, Arred,
    ::testing::Values(
        // Room for the radius.
        CasoArred{{10, 20, 100, 40}, 8,
                  {8,
                   {Caixa{18, 20, 84, 40}, Caixa{10, 28, 100, 24}},
                   {Caixa{10, 20, 16, 16}, Caixa{94, 20, 16, 16}, Caixa{10, 44, 16, 16}, Caixa{94, 44, 16, 16}}}},
        // Too low: half the height.
        CasoArred{{0, 0, 100, 11}, 8,
                  {5,
                   {Caixa{5, 0, 90, 11}, Caixa{0, 5, 100, 1}},
                   {Caixa{0, 0, 10, 10}, Caixa{90, 0, 10, 10}, Caixa{0, 1, 10, 10}, Caixa{90, 1, 10, 10}}}},
        // Too narrow after the height rule: half the width.
        CasoArred{{0, 0, 6, 10}, 8,
                  {3,
                   {Caixa{3, 0, 0, 10}, Caixa{0, 3, 6, 4}},
                   {Caixa{0, 0, 6, 6}, Caixa{0, 0, 6, 6}, Caixa{0, 4, 6, 6}, Caixa{0, 4, 6, 6}}}}));

}  // namespace
}  // namespace quorva
