#include "base/utf8.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  std::string texto;
  char32_t valor;
  std::size_t tamanho;
  bool valido;
};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << std::hex;
  for (unsigned char b : c.texto) *os << "\\x" << static_cast<unsigned>(b);
}

class LerCodePoint : public ::testing::TestWithParam<Caso> {};

TEST_P(LerCodePoint, PrimeiroCodePoint) {
  const auto& c = GetParam();
  const CodePoint cp = lerCodePoint(c.texto, 0);
  EXPECT_EQ(cp.valor, c.valor);
  EXPECT_EQ(cp.tamanho, c.tamanho);
  EXPECT_EQ(cp.valido, c.valido);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LerCodePoint,
    ::testing::Values(Caso{"a", U'a', 1, true}, Caso{"\xc3\xa7", U'ç', 2, true}, Caso{"\xe3\x80\x80", U'\u3000', 3, true},
                      Caso{"\xf0\x9f\x98\x80", U'\U0001F600', 4, true}, Caso{"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4, true},
                      Caso{"\xc0\xaf", U'\uFFFD', 1, false},          // overlong
                      Caso{"\xe0\x80\xaf", U'\uFFFD', 1, false},      // overlong
                      Caso{"\xed\xa0\x80", U'\uFFFD', 1, false},      // surrogate
                      Caso{"\xf4\x90\x80\x80", U'\uFFFD', 1, false},  // above U+10FFFF
                      Caso{"\xe2\x80", U'\uFFFD', 1, false},          // cut short
                      Caso{"\x80", U'\uFFFD', 1, false}, Caso{"\xff", U'\uFFFD', 1, false}));

TEST(ContarCodePoints, BytesInvalidosContamUmCada) {
  EXPECT_EQ(contarCodePoints(""), 0u);
  EXPECT_EQ(contarCodePoints("çãõéàêíú"), 8u);
  EXPECT_EQ(contarCodePoints("a\xed\xa0\x80z"), 5u);
  EXPECT_EQ(contarCodePoints("\xf0\x9f\x98"), 3u);
}

TEST(CorteUtf8, NuncaPartiUmCodePoint) {
  // "ab" then a code point of 1 to 4 bytes: each cut inside it moves back to its start.
  for (const std::string cp : {"c", "\xc3\xa7", "\xe3\x80\x80", "\xf0\x9f\x98\x80"}) {
    const std::string s = "ab" + cp + "z";
    for (std::size_t limite = 4; limite <= s.size() + 1; ++limite) {
      const std::size_t corte = corteUtf8(s, limite);
      const std::size_t esperado = limite >= s.size() ? s.size() : limite < 2 + cp.size() ? 2 : limite;
      EXPECT_EQ(corte, esperado) << cp.size() << " bytes, limite " << limite;
    }
  }
  // Not UTF-8: only continuation bytes before the limit, cut there.
  EXPECT_EQ(corteUtf8("\x80\x80\x80\x80\x80\x80", 5), 5u);
}

TEST(EhEspacoUnicode, PropriedadeWhiteSpace) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u2005',
                     U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(ehEspacoUnicode(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'\b', U'\x1c', U'a', U'\u00AD', U'\u180E', U'\u1FFF', U'\u200B', U'\u2060', U'\uFEFF', U'\uFFFD'}) {
    EXPECT_FALSE(ehEspacoUnicode(c)) << static_cast<unsigned>(c);
  }
}

TEST(Aparar, CortaEspacoUnicodeDasPontas) {
  EXPECT_EQ(aparar(" \t\u3000a b\u00A0\n"), "a b");
  EXPECT_EQ(aparar("\u2005 \u3000"), "");
  EXPECT_EQ(aparar(""), "");
  // Invalid bytes are not white space, whatever follows them.
  EXPECT_EQ(aparar("\xa0 x \xe3\x80"), "\xa0 x \xe3\x80");
}

}  // namespace
}  // namespace quorva
