/*
 * Tests FilaSerial, a queue that runs posted tasks one at a time, in posting order, on a thread
 * other than the poster's. concluir waits until everything posted has run, and after it postar
 * returns false. parar drops tasks that have not started. encerrar waits for the task that is
 * running. A task that throws does not stop later ones. nestaFila is true only on the queue's own
 * thread. Dropping the last reference from inside a task is also covered.
 */
#include "rtc/fila_serial.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;

TEST(FilaSerial, ExecutaUmaDeCadaVezNaOrdemEmOutraThread) {
  FilaSerial fila;
  std::vector<int> ordem;
  std::atomic<int> dentro{0};
  bool sobrepos = false;
  std::promise<std::thread::id> thread;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(fila.postar([&, i] {
      // Any value other than 0 on entry means another task was still running, so two tasks
      // overlapped.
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

TEST(FilaSerial, PararDescartaPendentesEEncerrarEsperaAQueRoda) {
  FilaSerial fila;
  std::mutex mu;
  std::condition_variable cv;
  bool comecou = false;
  bool liberar = false;
  bool terminou = false;
  int descartadas = 0;
  // This task blocks until liberar is set, so the second task is still pending when parar is
  // called.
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
  // encerrar below blocks on the running task, so the release has to come from another thread.
  // terminou being true afterwards shows encerrar waited for the task to finish.
  std::jthread liberador([&] {
    std::lock_guard l(mu);
    liberar = true;
    cv.notify_all();
  });
  fila.encerrar();
  EXPECT_TRUE(terminou);
}

TEST(FilaSerial, TarefaQueLancaNaoParaAFila) {
  FilaSerial fila;
  bool depois = false;
  fila.postar([] { throw std::runtime_error("falha de teste"); });
  fila.postar([&] { depois = true; });
  fila.concluir();
  EXPECT_TRUE(depois);
}

TEST(FilaSerial, SabeSeEstaNaPropriaThread) {
  FilaSerial fila;
  std::promise<bool> dentro;
  fila.postar([&] { dentro.set_value(fila.nestaFila()); });
  EXPECT_TRUE(dentro.get_future().get());
  EXPECT_FALSE(fila.nestaFila());
}

TEST(FilaSerial, DestruidaDeDentroDaPropriaTarefa) {
  auto fila = std::make_shared<FilaSerial>();
  std::promise<void> feito;
  std::weak_ptr<FilaSerial> fraca = fila;
  // Moving the only shared_ptr into the task leaves the task holding the queue's last reference.
  fila->postar([f = std::move(fila), &feito]() mutable {
    // The last reference goes on the queue's own thread: it must neither deadlock nor crash.
    f.reset();
    feito.set_value();
  });
  feito.get_future().get();
  // The detached thread may still be unwinding; the object itself is gone.
  EXPECT_TRUE(fraca.expired());
}

}  // namespace
}  // namespace quorva
