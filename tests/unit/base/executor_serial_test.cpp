#include "base/executor_serial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;

TEST(ExecutorSerial, ExecutaUmaDeCadaVezNaOrdemEmOutraThread) {
  ExecutorSerial fila("teste");
  std::vector<int> ordem;
  std::atomic<int> dentro{0};
  bool sobrepos = false;
  std::promise<std::thread::id> thread;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(fila.postar([&, i] {
      if (dentro.fetch_add(1) != 0) sobrepos = true;
      ordem.push_back(i);
      if (i == 0) thread.set_value(std::this_thread::get_id());
      dentro.fetch_sub(1);
    }));
  }
  fila.concluir();
  ASSERT_EQ(ordem.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ordem[static_cast<std::size_t>(i)], i);
  EXPECT_FALSE(sobrepos);
  EXPECT_NE(thread.get_future().get(), std::this_thread::get_id());
  EXPECT_FALSE(fila.postar([] {}));
}

TEST(ExecutorSerial, PararDescartaPendentesEEncerrarEsperaAQueRoda) {
  ExecutorSerial fila("teste");
  std::mutex mu;
  std::condition_variable cv;
  bool comecou = false;
  bool liberar = false;
  bool terminou = false;
  int descartadas = 0;
  fila.postar([&] {
    std::unique_lock l(mu);
    comecou = true;
    cv.notify_all();
    cv.wait(l, [&] { return liberar; });
    terminou = true;
  });
  // A task not yet started is dropped, and what it owns is released.
  auto marca = std::shared_ptr<int>(new int(0), [&](int* p) {
    delete p;
    ++descartadas;
  });
  fila.postar([marca, &descartadas] { descartadas += 100; });
  marca.reset();
  {
    std::unique_lock l(mu);
    cv.wait(l, [&] { return comecou; });
  }
  fila.parar();
  EXPECT_EQ(descartadas, 1);
  EXPECT_FALSE(fila.postar([] {}));
  std::jthread liberador([&] {
    std::lock_guard l(mu);
    liberar = true;
    cv.notify_all();
  });
  fila.encerrar();
  EXPECT_TRUE(terminou);
}

TEST(ExecutorSerial, TarefaQueLancaNaoParaAFila) {
  ExecutorSerial fila("teste");
  bool depois = false;
  fila.postar([] { throw std::runtime_error("falha de teste"); });
  fila.postar([&] { depois = true; });
  fila.concluir();
  EXPECT_TRUE(depois);
}

TEST(ExecutorSerial, SabeSeEstaNaPropriaThread) {
  ExecutorSerial fila("teste");
  std::promise<bool> dentro;
  fila.postar([&] { dentro.set_value(fila.nestaFila()); });
  EXPECT_TRUE(dentro.get_future().get());
  EXPECT_FALSE(fila.nestaFila());
}

TEST(ExecutorSerial, DestruidaDeDentroDaPropriaTarefa) {
  auto fila = std::make_shared<ExecutorSerial>("teste");
  std::promise<void> feito;
  std::weak_ptr<ExecutorSerial> fraca = fila;
  fila->postar([f = std::move(fila), &feito]() mutable {
    // The last reference goes on the queue's own thread: it must neither deadlock nor crash.
    f.reset();
    feito.set_value();
  });
  feito.get_future().get();
  // The detached thread may still be unwinding; the object itself is gone.
  EXPECT_TRUE(fraca.expired());
}

TEST(ExecutorSerial, ComLimiteRecusaQuandoCheioEAvisa) {
  ExecutorSerial fila("teste", 16);
  std::atomic<int> transbordos{0};
  fila.aoTransbordar([&] { ++transbordos; });
  std::promise<void> comecou;
  std::promise<void> portao;
  auto aberto = portao.get_future().share();
  std::mutex mu;
  std::vector<int> ordem;
  std::vector<std::thread::id> fios;

  ASSERT_TRUE(fila.postar([&] {
    comecou.set_value();
    aberto.wait();
  }));
  comecou.get_future().wait();  // the worker holds the first closure; the queue is empty again
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(fila.postar([&, i] {
      std::lock_guard lk(mu);
      ordem.push_back(i);
      fios.push_back(std::this_thread::get_id());
    })) << i;
  }
  EXPECT_FALSE(fila.postar([] {}));
  EXPECT_FALSE(fila.postarAte([] {}, 20ms));
  EXPECT_EQ(transbordos.load(), 2);
  // Events that must not be lost get in all the same, after what was queued.
  ASSERT_TRUE(fila.postarSempre([&] {
    std::lock_guard lk(mu);
    ordem.push_back(16);
    fios.push_back(std::this_thread::get_id());
  }));

  std::promise<void> fim;
  portao.set_value();
  ASSERT_TRUE(fila.postarAte([&] { fim.set_value(); }, 60s));
  fim.get_future().wait();
  std::vector<int> esperado(17);
  for (int i = 0; i < 17; ++i) esperado[i] = i;
  std::lock_guard lk(mu);
  EXPECT_EQ(ordem, esperado);
  for (const auto& f : fios) EXPECT_EQ(f, fios.front());
  EXPECT_NE(fios.front(), std::this_thread::get_id());
}

// An ordered stream must not go on with a hole in it: after one refusal, everything is refused
// until the end, except the events that are never lost.
TEST(ExecutorSerial, FluxoOrdenadoRecusaTudoDepoisDoPrimeiroTransbordo) {
  ExecutorSerial fila("teste", 1, ExecutorSerial::AoEncher::recusarDaiEmDiante);
  std::promise<void> portao;
  auto aberto = portao.get_future().share();
  std::promise<void> comecou;
  std::vector<int> ordem;
  ASSERT_TRUE(fila.postar([&] {
    comecou.set_value();
    aberto.wait();
  }));
  comecou.get_future().wait();
  ASSERT_TRUE(fila.postar([&] { ordem.push_back(1); }));
  EXPECT_FALSE(fila.postar([&] { ordem.push_back(2); }));
  portao.set_value();
  EXPECT_FALSE(fila.postarAte([&] { ordem.push_back(3); }, 5s));
  ASSERT_TRUE(fila.postarSempre([&] { ordem.push_back(4); }));
  fila.concluir();
  EXPECT_EQ(ordem, (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace quorva
