#include "base/minusculas.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

TEST(Minusculas, MapeamentoSimplesDoUnicode) {
  EXPECT_EQ(minuscula(U'A'), U'a');
  EXPECT_EQ(minuscula(U'z'), U'z');
  EXPECT_EQ(minuscula(U'Ç'), U'ç');
  EXPECT_EQ(minuscula(U'×'), U'×');  // between the two Latin-1 runs
  EXPECT_EQ(minuscula(U'Þ'), U'þ');
  EXPECT_EQ(minuscula(U'Ā'), U'ā');
  EXPECT_EQ(minuscula(U'ā'), U'ā');
  EXPECT_EQ(minuscula(U'Ł'), U'ł');
  EXPECT_EQ(minuscula(U'Ÿ'), U'ÿ');
  EXPECT_EQ(minuscula(U'İ'), U'i');  // the simple mapping, without the combining dot
  EXPECT_EQ(minuscula(U'Ω'), U'ω');
  EXPECT_EQ(minuscula(U'Ά'), U'ά');
  EXPECT_EQ(minuscula(U'Ж'), U'ж');
  EXPECT_EQ(minuscula(U'Ѐ'), U'ѐ');
  EXPECT_EQ(minuscula(U'Ѡ'), U'ѡ');
  EXPECT_EQ(minuscula(U'Ａ'), U'ａ');
  EXPECT_EQ(minuscula(U'\U00010400'), U'\U00010428');  // Deseret
  EXPECT_EQ(minuscula(U'ß'), U'ß');
  EXPECT_EQ(minuscula(U'€'), U'€');
}

TEST(Minusculas, TextoUtf8) {
  EXPECT_EQ(minusculas("C:\\ÁRVORE\\Ωmega\\ЖУК"), "c:\\árvore\\ωmega\\жук");
  // İ (two bytes) becomes i (one): the text may shrink.
  EXPECT_EQ(minusculas("İX"), "ix");
  EXPECT_EQ(minusculas("A\xff" "B\xc3"), "a\xff" "b\xc3");
}

}  // namespace
}  // namespace quorva
