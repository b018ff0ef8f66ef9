#include "base/tarefas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>

namespace quorva {
namespace {

TEST(Tarefas, PararTodasPedeParadaEEspera) {
  std::atomic<int> terminadas{0};
  {
    Tarefas t;
    for (int i = 0; i < 3; ++i) {
      t.iniciar([&](std::stop_token parar) {
        std::mutex mu;
        std::condition_variable_any cv;
        std::unique_lock lk(mu);
        cv.wait(lk, parar, [] { return false; });
        ++terminadas;
      });
    }
  }
  EXPECT_EQ(terminadas.load(), 3);
}

TEST(Tarefas, NadaComecaDepoisDeParar) {
  Tarefas t;
  t.pararTodas();
  std::atomic<bool> rodou{false};
  t.iniciar([&](std::stop_token) { rodou = true; });
  t.pararTodas();
  EXPECT_FALSE(rodou.load());
}

TEST(Tarefas, TarefasTerminadasSaoEsquecidas) {
  Tarefas t;
  for (int i = 0; i < 200; ++i) {
    std::promise<void> feito;
    auto f = feito.get_future();
    t.iniciar([&feito](std::stop_token) { feito.set_value(); });
    f.wait();
  }
  // Each start forgets the tasks that finished before it, so 200 short tasks do not pile up.
  EXPECT_LT(t.guardadas(), 10u);
}

}  // namespace
}  // namespace quorva
