/*
 * Computes randomized reconnection waits: each proxima call draws a point between 80% and 120% of
 * the current base, capped at the maximum, then doubles the base; reiniciar puts the base back to
 * the minimum.
 */
#include "signal/espera_reconexao.h"

#include <algorithm>
#include <random>

#include "signal/parametros_mqtt.h"

namespace quorva {
namespace {

constexpr int kJitterPorCento = 20;

EsperaReconexao::Sorteio sorteioPadrao() {
  return [gerador = std::mt19937_64(std::random_device{}()),
          u = std::uniform_real_distribution<double>(0.0, 1.0)]() mutable { return u(gerador); };
}

}  // namespace

EsperaReconexao::EsperaReconexao(Sorteio sorteio)
    : sorteio_(sorteio ? std::move(sorteio) : sorteioPadrao()), base_(kEsperaReconexaoMinima) {}

std::chrono::milliseconds EsperaReconexao::proxima() {
  using std::chrono::milliseconds;
  const milliseconds de = base_ * (100 - kJitterPorCento) / 100;
  const milliseconds ate = std::min<milliseconds>(base_ * (100 + kJitterPorCento) / 100, kEsperaReconexaoMaxima);
  // Clamped so a source outside [0, 1] cannot push the wait out of its range.
  const double u = std::clamp(sorteio_(), 0.0, 1.0);
  base_ = std::min<milliseconds>(base_ * 2, kEsperaReconexaoMaxima);
  // With base 4 s: de 3200 ms, ate 4800 ms, u = 0.5 gives 4000 ms, and the base becomes 8 s.
  return de + milliseconds(static_cast<milliseconds::rep>(static_cast<double>((ate - de).count()) * u));
}

void EsperaReconexao::reiniciar() { base_ = kEsperaReconexaoMinima; }

}  // namespace quorva
