#include "screen/crc32c.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace quorva {
namespace {

using Funcao = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>);

struct Implementacao {
  const char* nome;
  Funcao f;
};

void PrintTo(const Implementacao& i, std::ostream* os) { *os << i.nome; }

class Crc32cTeste : public ::testing::TestWithParam<Implementacao> {
 protected:
  void SetUp() override {
    if (GetParam().f == crc32cSse42 && !crc32cSse42Disponivel()) GTEST_SKIP() << "sem SSE4.2 neste processador";
  }
};

std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_P(Crc32cTeste, VetoresConhecidos) {
  const Funcao f = GetParam().f;
  EXPECT_EQ(f(0, bytes("123456789")), 0xE3069283u);
  EXPECT_EQ(f(0, {}), 0u);
  std::vector<std::uint8_t> v(32, 0);
  EXPECT_EQ(f(0, v), 0x8A9136AAu);
  std::fill(v.begin(), v.end(), 0xFF);
  EXPECT_EQ(f(0, v), 0x62A8AB43u);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(f(0, v), 0x46DD794Eu);
  // Chained in two calls.
  EXPECT_EQ(f(f(0, bytes("1234")), bytes("56789")), 0xE3069283u);
}

// Long buffers cross the three-stream blocks; the bitwise definition is the reference.
TEST_P(Crc32cTeste, ConcordaComADefinicaoEmTamanhosEAlinhamentosAleatorios) {
  const Funcao f = GetParam().f;
  auto referencia = [](std::span<const std::uint8_t> d) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : d) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    }
    return ~c;
  };
  std::mt19937 gerador(20261216);
  std::vector<std::uint8_t> buffer(200000 + 16);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(gerador());
  std::uniform_int_distribution<std::size_t> tamanho(0, 200000);
  std::uniform_int_distribution<std::size_t> desvio(0, 15);
  for (std::size_t n : {std::size_t{767}, std::size_t{768}, std::size_t{24575}, std::size_t{24576}, std::size_t{24576 + 768 + 7}}) {
    const std::span<const std::uint8_t> d(buffer.data() + 1, n);
    EXPECT_EQ(f(0, d), referencia(d)) << n;
  }
  for (int i = 0; i < 40; ++i) {
    const std::span<const std::uint8_t> d(buffer.data() + desvio(gerador), tamanho(gerador));
    EXPECT_EQ(f(0, d), referencia(d)) << d.size();
    EXPECT_EQ(f(0, d), crc32cTabela(0, d)) << d.size();
    const std::size_t corte = d.size() / 3;
    EXPECT_EQ(f(f(0, d.first(corte)), d.subspan(corte)), referencia(d)) << d.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Implementacoes, Crc32cTeste,
                         ::testing::Values(Implementacao{"tabela", crc32cTabela}, Implementacao{"sse42", crc32cSse42},
                                           Implementacao{"escolhida", crc32c}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
