/*
 * Checks the chat window's pixel geometry at different DPI values. It covers the footer layout of
 * input box, text area and send button, the default and minimum window size, where the window sits
 * on screen, hit tests for the send button, the arrow drawn in it, and the box outline that
 * depends on focus. Expected values at 144 DPI run about 1.5 times those at 96 DPI.
 */
#include "ui/chat_geometria.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct CasoRegioes {
  int W, H, dpi;
  chatRegioesRodape esperado;
};

class ChatRegioes : public ::testing::TestWithParam<CasoRegioes> {};

TEST_P(ChatRegioes, Rodape) {
  const auto& c = GetParam();
  const chatRegioesRodape r = chatRegioes(c.W, c.H, c.dpi);
  EXPECT_EQ(r.topoRodape, c.esperado.topoRodape);
  EXPECT_EQ(r.caixa, c.esperado.caixa);
  EXPECT_EQ(r.campo, c.esperado.campo);
  EXPECT_EQ(r.enviar, c.esperado.enviar);
}

// At 96 DPI on a 380×540 window the footer starts at y 474. The 26-pixel send button sits 14
// pixels from the right edge, at 340 + 26 = 366.
INSTANTIATE_TEST_SUITE_P(Casos, ChatRegioes,
                         ::testing::Values(CasoRegioes{380, 540, 96,
                                                       {474, {14, 488, 316, 38}, {28, 497, 288, 20}, {340, 494, 26, 26}}},
                                           CasoRegioes{570, 810, 144,
                                                       {711, {21, 732, 474, 57}, {42, 745, 432, 30}, {510, 741, 39, 39}}}));

struct CasoTamanho {
  int dpi;
  Tamanho janela, minimo;
};

class ChatTamanho : public ::testing::TestWithParam<CasoTamanho> {};

TEST_P(ChatTamanho, JanelaEMinimo) {
  const auto& c = GetParam();
  EXPECT_EQ(chatTamanhoJanela(c.dpi), c.janela);
  EXPECT_EQ(chatTamanhoMinimo(c.dpi), c.minimo);
}

// 72 DPI gives the same sizes as 96, so lower DPI does not shrink the window.
INSTANTIATE_TEST_SUITE_P(Casos, ChatTamanho,
                         ::testing::Values(CasoTamanho{96, {380, 540}, {320, 380}},
                                           CasoTamanho{144, {570, 810}, {480, 570}},
                                           CasoTamanho{72, {380, 540}, {320, 380}}));

// The window sits 16 pixels, scaled, from the work area's right and bottom edges: 1920 − 380 − 16
// = 1524 and 1040 − 540 − 16 = 484. At 144 DPI the margin is 24: 2560 − 570 − 24 = 1966.
TEST(ChatPosicaoJanela, AreaDeTrabalhoOuTela) {
  const Tamanho janela{380, 540};
  EXPECT_EQ(chatPosicaoJanela(janela, Retangulo{0, 0, 1920, 1040}, {1920, 1080}, 96), (Ponto{1524, 484}));
  // No work area: against the screen, s(60) from its bottom.
  EXPECT_EQ(chatPosicaoJanela(janela, Retangulo{}, {1920, 1080}, 96), (Ponto{1524, 480}));
  EXPECT_EQ(chatPosicaoJanela({570, 810}, Retangulo{0, 0, 2560, 1400}, {2560, 1440}, 144), (Ponto{1966, 566}));
}

struct CasoEnviar {
  int x, y;
  bool sobre, clique;
};

class ChatBotaoEnviar : public ::testing::TestWithParam<CasoEnviar> {};

// Hover counts the box edges as inside, x from 340 to 366. A click gets 6 more pixels at 96 DPI on
// every side, so 334 to 372 and 488 to 526 hit, while 333 and 527 miss.
TEST_P(ChatBotaoEnviar, BordasIncluidasECliqueComFolga) {
  const auto& c = GetParam();
  const Caixa enviar{340, 494, 26, 26};
  EXPECT_EQ(chatSobreEnviar(enviar, c.x, c.y), c.sobre) << c.x << "," << c.y;
  EXPECT_EQ(chatCliqueEnviar(enviar, c.x, c.y, 96), c.clique) << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(Casos, ChatBotaoEnviar,
                         ::testing::Values(CasoEnviar{340, 494, true, true}, CasoEnviar{366, 520, true, true},
                                           CasoEnviar{367, 507, false, true}, CasoEnviar{334, 488, false, true},
                                           CasoEnviar{372, 526, false, true}, CasoEnviar{333, 507, false, false},
                                           CasoEnviar{350, 527, false, false}));

// The arrow runs from the box's top-left to its right middle, then to its bottom-left, then to a
// notch 5 pixels in at mid-height.
TEST(ChatSetaEnviar, QuatroPontos) {
  EXPECT_EQ(chatSetaEnviar({340, 494, 26, 26}),
            (std::array<Ponto, 4>{Ponto{340, 494}, Ponto{366, 507}, Ponto{340, 520}, Ponto{345, 507}}));
}

// Focus thickens the border from 1 to 2 pixels at 96 DPI. The inner rectangle shrinks by the
// border on every side, and the inner radius is the outer radius 8 minus the border, giving 6 or
// 7. At 144 DPI: 12 − 3 = 9.
TEST(ChatContorno, BordaConformeOFoco) {
  const Caixa caixa{14, 488, 316, 38};
  EXPECT_EQ(chatContorno(caixa, true, 96), (chatContornoCaixa{2, 8, {16, 490, 312, 34}, 6}));
  EXPECT_EQ(chatContorno(caixa, false, 96), (chatContornoCaixa{1, 8, {15, 489, 314, 36}, 7}));
  EXPECT_EQ(chatContorno({21, 732, 474, 57}, true, 144), (chatContornoCaixa{3, 12, {24, 735, 468, 51}, 9}));
}

}  // namespace
}  // namespace quorva
