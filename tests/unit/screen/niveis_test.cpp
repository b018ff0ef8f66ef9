/*
 * Drives AdaptacaoNivel with sequences of queue sizes and checks the level returned after each
 * one. Also checks how nivelNoModo bounds a level by mode. The cases show three bands of queue
 * size. Queues below 65536 count as calm, and every 26th calm cycle raises the level by one, up to
 * 3. Queues above 409600 lower the level by one per cycle, down to 0, and restart the calm count.
 * Sizes from 65536 to 409600 change neither the level nor the count.
 */
#include "screen/niveis.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorva {
namespace {

struct Sequencia {
  const char* nome;
  int nivelInicial;
  std::vector<std::uint64_t> filas;
  std::vector<int> niveis;  // after each queue
};

void PrintTo(const Sequencia& s, std::ostream* os) { *os << s.nome; }

class AdaptacaoNivelTeste : public ::testing::TestWithParam<Sequencia> {};

std::vector<std::uint64_t> repetir(std::uint64_t fila, int vezes) { return std::vector<std::uint64_t>(vezes, fila); }

// Expands (level, count) runs into one entry per cycle; for example, {{1, 2}, {2, 1}} gives 1, 1,
// 2.
std::vector<int> niveis(std::initializer_list<std::pair<int, int>> trechos) {
  std::vector<int> v;
  for (auto [nivel, vezes] : trechos) v.insert(v.end(), vezes, nivel);
  return v;
}

TEST_P(AdaptacaoNivelTeste, Sequencia) {
  const Sequencia& s = GetParam();
  AdaptacaoNivel a;
  // fixar sets the starting level. adaptar then takes one queue size per cycle and returns the
  // level after it.
  a.fixar(s.nivelInicial);
  ASSERT_EQ(s.filas.size(), s.niveis.size());
  for (std::size_t i = 0; i < s.filas.size(); ++i) EXPECT_EQ(a.adaptar(s.filas[i]), s.niveis[i]) << "ciclo " << i;
}

std::vector<std::uint64_t> juntar(std::initializer_list<std::vector<std::uint64_t>> partes) {
  std::vector<std::uint64_t> v;
  for (const auto& p : partes) v.insert(v.end(), p.begin(), p.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Filas, AdaptacaoNivelTeste,
    ::testing::Values(
        // More than 25 calm cycles per step up; none past 3.
        Sequencia{"calmaSobeACada26Ciclos", 1, repetir(0, 80), niveis({{1, 25}, {2, 26}, {3, 29}})},
        Sequencia{"limiarDaCalmaEh65536", 1, repetir(65535, 26), niveis({{1, 25}, {2, 1}})},
        // 65536 to 409600 leaves level and counter alone.
        Sequencia{"faixaNeutraNaoMexe", 1, juntar({repetir(0, 20), repetir(65536, 10), repetir(409600, 3), repetir(0, 6)}),
                  niveis({{1, 38}, {2, 1}})},
        // Above 409600: down one per cycle to 0, and the calm count starts over.
        Sequencia{"filaCheiaDesceAte0", 3, juntar({repetir(409601, 5), repetir(0, 26)}), niveis({{2, 1}, {1, 1}, {0, 28}, {1, 1}})},
        Sequencia{"descidaZeraACalma", 1, juntar({repetir(0, 25), repetir(500000, 1), repetir(0, 26)}),
                  niveis({{1, 25}, {0, 26}, {1, 1}})}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoModo {
  int nivel;
  std::int32_t modo;
  int esperado;
};

void PrintTo(const CasoModo& c, std::ostream* os) { *os << "nivel " << c.nivel << " modo " << c.modo; }

class NivelNoModoTeste : public ::testing::TestWithParam<CasoModo> {};

TEST_P(NivelNoModoTeste, Limita) {
  EXPECT_EQ(nivelNoModo(GetParam().nivel, GetParam().modo), GetParam().esperado)
      << "nivel " << GetParam().nivel << " modo " << GetParam().modo;
}

// From these cases: mode 0 keeps the level and mode 1 gives 0. Mode 2 raises levels below 2 to 2
// and keeps 3. The unknown modes 7 and -1 leave the level unchanged.
INSTANTIATE_TEST_SUITE_P(Modos, NivelNoModoTeste,
                         ::testing::Values(CasoModo{0, 0, 0}, CasoModo{3, 0, 3}, CasoModo{1, 0, 1}, CasoModo{3, 1, 0},
                                           CasoModo{1, 1, 0}, CasoModo{0, 2, 2}, CasoModo{1, 2, 2}, CasoModo{3, 2, 3},
                                           CasoModo{2, 7, 2}, CasoModo{2, -1, 2}));

}  // namespace
}  // namespace quorva
