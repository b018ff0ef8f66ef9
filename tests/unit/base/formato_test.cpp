#include "base/formato.h"

#include <gtest/gtest.h>

#include "base/registro.h"

namespace quorva {
namespace {

TEST(Formatar, Verbos) {
  EXPECT_EQ(formatar("mensagens descartadas por excesso de carga (%d até agora)", 51),
            "mensagens descartadas por excesso de carga (51 até agora)");
  EXPECT_EQ(formatar("amostra: modo=%s fps=%.1f kbps=%d cpu=%v %s", "jpeg", 7.25, 812, 13, "rtt=0ms"),
            "amostra: modo=jpeg fps=7.2 kbps=812 cpu=13 rtt=0ms");
  EXPECT_EQ(formatar("perda %d%%", 5), "perda 5%");
  EXPECT_EQ(formatar("admin=%v", false), "admin=false");
  EXPECT_EQ(formatar("%d e %d", 1), "1 e %!d(MISSING)");
}

TEST(Formatar, Citado) {
  EXPECT_EQ(formatar("entrada inválida %q: x", "C:\\Dados"), "entrada inválida \"C:\\\\Dados\": x");
  EXPECT_EQ(formatar("%q", "a\"b\n\t\r\x01\x7f"), "\"a\\\"b\\n\\t\\r\\x01\\x7f\"");
  // Valid UTF-8 stays; bytes that are not UTF-8 and C1 controls are escaped.
  EXPECT_EQ(citar("São João \xe2\x82\xac"), "\"São João €\"");
  EXPECT_EQ(citar("a\xff\xc3"), "\"a\\xff\\xc3\"");
  EXPECT_EQ(citar("\xc2\x85"), "\"\\u0085\"");
  EXPECT_EQ(citar(std::string("\0", 1)), "\"\\x00\"");
  EXPECT_EQ(formatar("%q %q", "", 7), "\"\" \"7\"");
}

TEST(JuntarValores, SeparaPorEspaco) {
  EXPECT_EQ(juntarValores({"agente iniciado:", "PC1", "0123456789abcdef"}), "agente iniciado: PC1 0123456789abcdef");
  EXPECT_EQ(juntarValores({"sessões", 2, true}), "sessões 2 true");
}

}  // namespace
}  // namespace quorva
