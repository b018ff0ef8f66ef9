#include "base/semaforo_em_ordem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until n callers are queued.
bool esperarFila(const SemaforoEmOrdem& s, int n) {
  for (auto fim = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < fim;) {
    if (s.esperando() == n) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(SemaforoEmOrdem, AtendeNaOrdemDeChegada) {
  SemaforoEmOrdem s(1);
  std::mutex mu;
  std::vector<int> ordem;
  std::vector<std::jthread> fios;
  {
    const auto minha = s.esperarVez();
    // Each caller queues only after the one before it is queued.
    for (int i = 0; i < 6; ++i) {
      fios.emplace_back([&, i] {
        const auto vez = s.esperarVez();
        std::lock_guard lk(mu);
        ordem.push_back(i);
      });
      ASSERT_TRUE(esperarFila(s, i + 1)) << i;
    }
  }
  fios.clear();
  EXPECT_EQ(ordem, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(s.esperando(), 0);
}

TEST(SemaforoEmOrdem, NuncaMaisQueAsVagasAoMesmoTempo) {
  SemaforoEmOrdem s(2);
  std::atomic<int> dentro{0};
  std::atomic<int> maximo{0};
  {
    std::vector<std::jthread> fios;
    for (int i = 0; i < 8; ++i) {
      fios.emplace_back([&] {
        for (int k = 0; k < 200; ++k) {
          const auto vez = s.esperarVez();
          const int agora = ++dentro;
          int m = maximo.load();
          while (agora > m && !maximo.compare_exchange_weak(m, agora)) {
          }
          std::this_thread::yield();
          --dentro;
        }
      });
    }
  }
  EXPECT_LE(maximo.load(), 2);
}

TEST(SemaforoEmOrdem, ZeroVagasViraUma) { EXPECT_EQ(SemaforoEmOrdem(0).vagas(), 1); }

}  // namespace
}  // namespace quorva
