#include "base/estrutura_json.h"

#include <gtest/gtest.h>

#include <string>

namespace quorva {
namespace {

struct Caso {
  const char* nome;
  std::string texto;
  LimitesJson limites;
  bool dentro;
  friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }
};

class Limites : public ::testing::TestWithParam<Caso> {};

TEST_P(Limites, JulgaSoOQueEstaForaDosTextos) {
  EXPECT_EQ(dentroDosLimites(GetParam().texto, GetParam().limites), GetParam().dentro);
}

std::string repetir(std::string_view s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Limites,
    ::testing::Values(
        Caso{"profundidadeNoLimite", "[[[1]]]", {3, 10}, true},
        Caso{"profundidadeAlemDoLimite", "[[[[1]]]]", {3, 10}, false},
        Caso{"objetosContamComoListas", R"({"a":{"b":{"c":{}}}})", {3, 10}, false},
        // The same depth reached again after closing is no deeper.
        Caso{"irmaosNaoSomamProfundidade", "[[[1]],[[2]],[[3]]]", {3, 10}, true},
        // Brackets, commas and quotes inside texts, escaped or not, are text.
        Caso{"colchetesEmTexto", R"(["[[[[,,,,", "\"[[[[", "\\", "]]]]"])", {1, 4}, true},
        Caso{"escapeNoFimDoTexto", R"(["a\\",[[1]]])", {2, 10}, false},
        // Elements: the brackets opened and the commas.
        Caso{"elementosNoLimite", "[1,2,3,4]", {1, 4}, true},
        Caso{"elementosAlemDoLimite", "[1,2,3,4,5]", {1, 4}, false},
        Caso{"membrosDeObjeto", R"({"a":1,"b":2,"c":[3]})", {2, 3}, false},
        Caso{"textoLongoEhUmElemento", "[\"" + repetir("x", 100000) + "\"]", {1, 1}, true},
        // Not JSON at all: the parser refuses it later.
        Caso{"fechamentoSemAbertura", "]]]][1]", {1, 1}, true},
        Caso{"vazio", "", {0, 0}, true},
        Caso{"escalarSemEstrutura", "12", {0, 0}, true},
        Caso{"milAninhados", repetir("[", 1000) + repetir("]", 1000), {999, 10000}, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// The structure of a text fed in any pieces is that of the whole text.
TEST(EstruturaJson, ProfundidadeAtravessaOsPedacos) {
  EstruturaJson e;
  const std::string texto = R"({"a":["]\"",{"b":[)";
  for (const char c : texto) e.avancar(c);
  EXPECT_EQ(e.profundidade(), 4u);
  EXPECT_EQ(e.avancar(']'), EstruturaJson::Sinal::fecha);
  EXPECT_EQ(e.avancar('"'), EstruturaJson::Sinal::nenhum);
  EXPECT_EQ(e.avancar(','), EstruturaJson::Sinal::nenhum);  // inside a text
  EXPECT_EQ(e.avancar('"'), EstruturaJson::Sinal::nenhum);
  EXPECT_EQ(e.avancar(','), EstruturaJson::Sinal::virgula);
  EXPECT_EQ(e.profundidade(), 3u);
}

}  // namespace
}  // namespace quorva
