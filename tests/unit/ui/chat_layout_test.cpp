/*
 * Checks that chatMedir turns a message list into a LayoutChat: one item per message with its
 * wrapped lines, text and bubble sizes and its position, plus the line height and total content
 * height. The fixed-width measurer lets every pixel value be worked out by hand. Technician
 * messages sit at the left margin and client ones at the right.
 */
#include "ui/chat_layout.h"

#include <gtest/gtest.h>

#include "unit/ui/medidor_fixo.h"

namespace quorva {
namespace {

// Width 300 at 96 DPI: L = (300 − 28) × 78 / 100 = 212, wrap width 188. Label 13 high, time 7 px per
// character and 12 high, lines 16 high.
TEST(ChatMedir, BolhasDosDoisLados) {
  teste::MedidorFixo medidor;
  const std::vector<chatMsg> msgs{{"Analista de suporte", "oi", "10:00", false},
                                  {"Cliente", std::string(30, 'a'), "10:01", true}};
  const LayoutChat l = chatMedir(300, msgs, medidor, 96);
  ASSERT_EQ(l.itens.size(), 2u);
  EXPECT_EQ(l.alturaLinha, 16);
  // serve holds only for the width and message count the layout was measured with; changing either
  // means measuring again.
  EXPECT_TRUE(l.serve(300, 2));
  EXPECT_FALSE(l.serve(301, 2));
  EXPECT_FALSE(l.serve(300, 3));

  // Narrow text: the bubble takes its minimum s(72); time 35 px + 2·12 = 59 is less.
  const chatItem& a = l.itens[0];
  EXPECT_EQ(a.m, msgs[0]);
  EXPECT_EQ(a.u, u"oi");
  EXPECT_EQ(a.lin, (std::vector<chatLinha>{{0, 2, 11}}));  // "o" 7 + "i" 4
  EXPECT_EQ(a.txtW, 11);
  EXPECT_EQ(a.txtH, 16);
  EXPECT_EQ(a.bw, 72);
  EXPECT_EQ(a.bh, 4 + 16 + 12 + 16);
  EXPECT_EQ(a.y, 12 + 13 + 3);
  EXPECT_EQ(a.x, 14);

  // 30 × 7 = 210 > 188: 26 characters (182) on the first line.
  const chatItem& b = l.itens[1];
  EXPECT_EQ(b.lin, (std::vector<chatLinha>{{0, 26, 182}, {26, 30, 28}}));
  EXPECT_EQ(b.txtW, 182);
  EXPECT_EQ(b.txtH, 32);
  EXPECT_EQ(b.bw, 24 + 182);
  EXPECT_EQ(b.bh, 4 + 32 + 12 + 16);
  // Each item starts 12 below the previous bubble, then comes the 13-high label and 3 more: 28 +
  // 48 + 28 = 104.
  EXPECT_EQ(b.y, 28 + 48 + 12 + 13 + 3);
  EXPECT_EQ(b.x, 300 - 14 - 206);

  EXPECT_EQ(l.alturaConteudo, 4 + b.y + b.bh + 12);
}

TEST(ChatMedir, HoraLargaAlargaABolha) {
  teste::MedidorFixo medidor;
  const std::vector<chatMsg> msgs{{"Cliente", "a", "12345678901234", true}};  // 98 px of time
  const LayoutChat l = chatMedir(300, msgs, medidor, 96);
  EXPECT_EQ(l.itens[0].bw, 24 + 98);
}

TEST(ChatMedir, SemAlturaDeLinhaUsaS18) {
  teste::MedidorFixo medidor;
  // With a zero line height from the measurer the layout falls back to s(18), which is 18 × 144 /
  // 96 = 27 at 144 DPI, so two lines give 54.
  medidor.linha = 0;
  const std::vector<chatMsg> msgs{{"Cliente", "a\nb", "10:00", true}};
  const LayoutChat l = chatMedir(600, msgs, medidor, 144);
  EXPECT_EQ(l.alturaLinha, 27);
  EXPECT_EQ(l.itens[0].txtH, 54);
}

TEST(ChatMedir, SemMensagens) {
  teste::MedidorFixo medidor;
  const LayoutChat l = chatMedir(300, {}, medidor, 96);
  EXPECT_TRUE(l.itens.empty());
  // With no items only the fixed 4 and 12 remain.
  EXPECT_EQ(l.alturaConteudo, 4 + 12);
}

}  // namespace
}  // namespace quorva
