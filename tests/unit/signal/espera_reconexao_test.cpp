/*
 * Tests the reconnect backoff. EsperaReconexao takes a source of numbers meant to lie in [0, 1),
 * and each proxima() call returns the next wait and advances the step. The parameterised cases fix
 * the source value and pin the exact millisecond sequence for nine calls. The other tests check
 * that reiniciar restarts the sequence and that the default source spreads the first waits across
 * the band.
 */
#include "signal/espera_reconexao.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Calls proxima n times in a row, so the result shows both the waits and how each call moves to
// the next step.
std::vector<long> sequencia(EsperaReconexao& e, int n) {
  std::vector<long> r;
  for (int i = 0; i < n; ++i) r.push_back(static_cast<long>(e.proxima().count()));
  return r;
}

struct CasoSorteio {
  const char* nome;
  double u;
  std::vector<long> esperasMs;
};
void PrintTo(const CasoSorteio& c, std::ostream* os) { *os << c.nome; }

class EsperaComSorteio : public ::testing::TestWithParam<CasoSorteio> {};

// Steps 1, 2, 4, ... 32, 60, 60 s; each wait 20% around its step, the last ones never above 60 s.
TEST_P(EsperaComSorteio, SegueOsDegrausDentroDeVintePorCento) {
  EsperaReconexao e([u = GetParam().u] { return u; });
  EXPECT_EQ(sequencia(e, 9), GetParam().esperasMs);
}

// The expected values fit low + u·(high − low), truncated to whole milliseconds, with low =
// 0.8·step and high = min(1.2·step, 60 s). For u = 0.5 on the 60 s step that gives 48000 +
// 0.5·12000 = 54000. For u = 0.99999 on the 1 s step it gives 800 + 399.996, which becomes 1199.
INSTANTIATE_TEST_SUITE_P(
    Casos, EsperaComSorteio,
    ::testing::Values(
        CasoSorteio{"Minimo", 0.0, {800, 1600, 3200, 6400, 12800, 25600, 48000, 48000, 48000}},
        CasoSorteio{"Meio", 0.5, {1000, 2000, 4000, 8000, 16000, 32000, 54000, 54000, 54000}},
        CasoSorteio{"QuaseUm", 0.99999, {1199, 2399, 4799, 9599, 19199, 38399, 59999, 59999, 59999}},
        // A source outside [0, 1) is held to it.
        CasoSorteio{"ForaDaFaixa", 7.0, {1200, 2400, 4800, 9600, 19200, 38400, 60000, 60000, 60000}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(EsperaReconexao, ReiniciarVoltaAUmSegundo) {
  EsperaReconexao e([] { return 0.5; });
  sequencia(e, 5);
  // With u = 0.5, five calls reach the 16 s step and the next would be 32000. After reiniciar the
  // next two calls must give 1000 and 2000 again.
  e.reiniciar();
  EXPECT_EQ(sequencia(e, 2), (std::vector<long>{1000, 2000}));
}

TEST(EsperaReconexao, SorteioPadraoEspalhaDentroDaFaixa) {
  std::set<long> primeiras;
  for (int i = 0; i < 200; ++i) {
    EsperaReconexao e;
    const auto v = sequencia(e, 8);
    primeiras.insert(v[0]);
    const long degraus[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (std::size_t k = 0; k < v.size(); ++k) {
      // The bounds use integer arithmetic: step·8/10 up to min(step·12/10, 60000). That is 800 to
      // 1200 ms for the first step and 48000 to 60000 ms for the capped ones.
      EXPECT_GE(v[k], degraus[k] * 8 / 10) << k;
      EXPECT_LE(v[k], std::min(degraus[k] * 12 / 10, 60000L)) << k;
    }
  }
  // Two agents that lost the broker together rarely wait the same: 200 draws over 400 ms.
  EXPECT_GT(primeiras.size(), 100u);
}

}  // namespace
}  // namespace quorva
