#include "base/valor_externo.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  std::string valor;
  std::string esperado;
};

class ValorExterno : public ::testing::TestWithParam<Caso> {};

TEST_P(ValorExterno, EscapaOQuePoderiaForjarUmaLinha) {
  EXPECT_EQ(valorExterno(GetParam().valor), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ValorExterno,
    ::testing::Values(Caso{"video", "video"}, Caso{"", ""}, Caso{"ação – ok", "ação – ok"},
                      Caso{"a\nb", "a\\u{000A}b"},
                      Caso{"x\r\n2026/01/01 00:00:00 agente iniciado: falso",
                           "x\\u{000D}\\u{000A}2026/01/01 00:00:00 agente iniciado: falso"},
                      Caso{std::string("nul\0fim", 7), "nul\\u{0000}fim"}, Caso{"\x1b[31m", "\\u{001B}[31m"},
                      Caso{"del\x7f", "del\\u{007F}"}, Caso{"c1\xc2\x85", "c1\\u{0085}"},
                      Caso{"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u{2028}ps\\u{2029}"},
                      Caso{"\xe2\x80\xaeinverte", "\\u{202E}inverte"}, Caso{"\xff\xfe!", "\\xFF\\xFE!"},
                      Caso{"\xc3", "\\xC3"}, Caso{"barra\\x41", "barra\\\\x41"}));

TEST(ValorExternoLimite, CortaNoLimiteDeCodePointsEDizQuantoSobrou) {
  const std::string longo(kLimiteValorExterno, 'a');
  EXPECT_EQ(valorExterno(longo), longo);
  EXPECT_EQ(valorExterno(longo + "bcd"), longo + "…(+3 bytes)");
  // Multi-byte characters are never cut in the middle.
  std::string acentos;
  for (std::size_t i = 0; i < kLimiteValorExterno + 1; ++i) acentos += "é";
  EXPECT_EQ(valorExterno(acentos), acentos.substr(0, 2 * kLimiteValorExterno) + "…(+2 bytes)");
}

}  // namespace
}  // namespace quorva
