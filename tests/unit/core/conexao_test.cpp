/*
 * Tests connString, which puts kPrefixoConexao before the unpadded base64url form of the compact
 * JSON object holding id, key and name. Each case gives a key, the expected text and the JSON
 * length. The test checks the text and the length formula, and checks that the fourth argument, a
 * password hash, does not change the result.
 */
#include "core/conexao.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  std::string key;
  std::string texto;       // computed independently: base64.urlsafe_b64encode of the compact JSON, '=' stripped
  std::size_t tamanhoJson;  // bytes of {"id":...,"key":...,"n":...}
};

void PrintTo(const Caso& c, std::ostream* os) { *os << "key \"" << c.key << "\""; }

class ConnString : public ::testing::TestWithParam<Caso> {};

TEST_P(ConnString, PrefixoEBase64UrlDoObjetoCompacto) {
  const auto& c = GetParam();
  const std::string texto = connString("0123456789abcdef", c.key, "PC1", "hash-ignorado");
  EXPECT_EQ(texto, c.texto);
  // 44 is the object's fixed bytes with this 16-character id and the name "PC1", so key "K" gives
  // 45; 45 bytes encode to (180+2)/3 = 60 characters after the prefix.
  EXPECT_EQ(c.tamanhoJson, 44 + c.key.size());
  // Unpadded base64 of n bytes has ceil(4n/3) characters.
  EXPECT_EQ(texto.size(), kPrefixoConexao.size() + (4 * c.tamanhoJson + 2) / 3);
  // An empty hash gives the same text as "hash-ignorado".
  EXPECT_EQ(connString("0123456789abcdef", c.key, "PC1", ""), texto);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConnString,
    ::testing::Values(
        Caso{"K", "QRV1.eyJpZCI6IjAxMjM0NTY3ODlhYmNkZWYiLCJrZXkiOiJLIiwibiI6IlBDMSJ9", 45},
        Caso{"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",
             "QRV1.eyJpZCI6IjAxMjM0NTY3ODlhYmNkZWYiLCJrZXkiOiJBQUVDQXdRRkJnY0lDUW9MREEwT0R4QVJFaE1VRlJZWEdCa2FHeHdkSGg4"
             "PSIsIm4iOiJQQzEifQ",
             88}));

}  // namespace
}  // namespace quorva
