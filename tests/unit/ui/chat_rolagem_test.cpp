/*
 * Checks the chat scroll state RolagemChat, which holds the position, the content height and
 * whether the view is stuck to the bottom. chatRolar clamps a requested position to 0..content −
 * view height and sticks when it lands on the end. chatPosicaoPasso and chatPosicaoRoda compute a
 * target from a key step or a wheel delta. chatAjustarRolagem re-applies the limits when the
 * content height changes, following the end while stuck.
 */
#include "ui/chat_rolagem.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct CasoRolar {
  int conteudo, H, antes, pedido;
  int posicao;
  bool grudado, mudou;
};

class ChatRolar : public ::testing::TestWithParam<CasoRolar> {};

TEST_P(ChatRolar, LimitesEGrudarNoFim) {
  const auto& c = GetParam();
  // The initial flag is the opposite of the expected one, so every case proves that chatRolar
  // writes grudado.
  RolagemChat r{c.antes, c.conteudo, !c.grudado};
  EXPECT_EQ(chatRolar(r, c.pedido, c.H), c.mudou);
  EXPECT_EQ(r.posicao, c.posicao);
  EXPECT_EQ(r.grudado, c.grudado);
  EXPECT_EQ(r.alturaConteudo, c.conteudo);
}

// With 1000 of content in a 400 view the end is 600. The return value tracks only the position:
// the third case reports no change although grudado turns true. When content fits (300 or 400 in
// 400), 0 is the only position and it also counts as the end.
INSTANTIATE_TEST_SUITE_P(Casos, ChatRolar,
                         ::testing::Values(CasoRolar{1000, 400, 0, 300, 300, false, true},
                                           CasoRolar{1000, 400, 0, 700, 600, true, true},    // capped at the end
                                           CasoRolar{1000, 400, 600, 600, 600, true, false},  // unchanged
                                           CasoRolar{1000, 400, 300, -5, 0, false, true},
                                           CasoRolar{1000, 400, 300, 0, 0, false, true},
                                           CasoRolar{300, 400, 0, 50, 0, true, false},        // fits: stays at 0
                                           CasoRolar{400, 400, 0, 1, 0, true, false}));

struct CasoPasso {
  PassoRolagem passo;
  int dpi;
  int esperado;
};

class ChatPosicaoPasso : public ::testing::TestWithParam<CasoPasso> {};

TEST_P(ChatPosicaoPasso, LinhaOuPagina) {
  EXPECT_EQ(chatPosicaoPasso(500, GetParam().passo, 380, GetParam().dpi), GetParam().esperado);
}

// A line step is s(30): 30 at 96 DPI and 45 at 144. A page step is the full 380 at either DPI.
INSTANTIATE_TEST_SUITE_P(Casos, ChatPosicaoPasso,
                         ::testing::Values(CasoPasso{PassoRolagem::linhaAcima, 96, 470},
                                           CasoPasso{PassoRolagem::linhaAbaixo, 96, 530},
                                           CasoPasso{PassoRolagem::linhaAbaixo, 144, 545},
                                           CasoPasso{PassoRolagem::paginaAcima, 96, 120},
                                           CasoPasso{PassoRolagem::paginaAbaixo, 144, 880}));

struct CasoRoda {
  int delta, dpi, esperado;
};

class ChatPosicaoRoda : public ::testing::TestWithParam<CasoRoda> {};

TEST_P(ChatPosicaoRoda, UmEntalheSaoS60) {
  EXPECT_EQ(chatPosicaoRoda(500, GetParam().delta, GetParam().dpi), GetParam().esperado) << GetParam().delta;
}

// One notch of 120 moves up by s(60): 500 − 120 × 60 / 120 = 440, or 500 − 90 = 410 at 144 DPI.
// Integer division drops remainders toward zero. Delta 1 gives 0.5, which becomes 0. Delta −3
// gives −1.5, which becomes −1, hence 501.
INSTANTIATE_TEST_SUITE_P(Casos, ChatPosicaoRoda,
                         ::testing::Values(CasoRoda{120, 96, 440}, CasoRoda{-120, 96, 560}, CasoRoda{-240, 96, 620},
                                           CasoRoda{120, 144, 410}, CasoRoda{1, 96, 500}, CasoRoda{30, 96, 485},
                                           CasoRoda{-3, 96, 501}));

TEST(ChatAjustarRolagem, GrudadoSegueOFimDoConteudo) {
  RolagemChat r;  // a new window: at 0, stuck to the bottom
  EXPECT_TRUE(chatAjustarRolagem(r, 1000, 400));
  EXPECT_EQ(r.posicao, 600);
  EXPECT_EQ(r.alturaConteudo, 1000);
  // A new message while stuck: follows it.
  EXPECT_TRUE(chatAjustarRolagem(r, 1100, 400));
  EXPECT_EQ(r.posicao, 700);
}

TEST(ChatAjustarRolagem, RoladoParaCimaFicaOndeEsta) {
  RolagemChat r;
  chatAjustarRolagem(r, 1000, 400);
  ASSERT_TRUE(chatRolar(r, 200, 400));
  EXPECT_FALSE(r.grudado);
  EXPECT_TRUE(chatAjustarRolagem(r, 1100, 400));  // content grew: the bar changes, the view does not
  EXPECT_EQ(r.posicao, 200);
  // Same height again, so nothing changes and the call returns false.
  EXPECT_FALSE(chatAjustarRolagem(r, 1100, 400));
  // Back at the end: stuck again, and the next message is followed.
  chatRolar(r, 5000, 400);
  EXPECT_TRUE(r.grudado);
  chatAjustarRolagem(r, 1200, 400);
  EXPECT_EQ(r.posicao, 800);
}

TEST(ChatAjustarRolagem, ConteudoQueCabeOuPosicaoNegativaVoltaAZero) {
  RolagemChat r{300, 1000, false};
  EXPECT_TRUE(chatAjustarRolagem(r, 350, 400));
  EXPECT_EQ(r.posicao, 0);
  RolagemChat n{-20, 1000, false};
  // The return follows the content height: the position moves from −20 to 0, yet the result is
  // false because the height is unchanged.
  EXPECT_FALSE(chatAjustarRolagem(n, 1000, 400));
  EXPECT_EQ(n.posicao, 0);
}

}  // namespace
}  // namespace quorva
