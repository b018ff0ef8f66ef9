/*
 * Tests TarefaMesa, which runs closures on its own desk thread. MesaGravadora makes desk states
 * that log every attach into a shared Registro, along with the thread of each call. That lets the
 * tests check that a state is made once, on the task's thread, and attached before each closure.
 * Trava lets a closure block the task until the test releases it. The tests use it to fill the
 * queue and to exercise the queue-wait and completion-wait limits. They cover ordering, a full
 * queue that refuses after its wait, and a slow closure whose caller gets false while later
 * closures still run.
 */
#include "screen/tarefa_mesa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// A desk state that counts its attachments into a record shared with the test.
struct Registro {
  // mu guards every field, because closures note steps from the task's thread while the test reads
  // them.
  std::mutex mu;
  std::vector<std::string> passos;  // "attach", and what closures note
  // The set of threads that noted a step or made a state. The tests expect it to hold only the
  // task's thread.
  std::set<std::thread::id> fios;
  int estados = 0;
  void notar(std::string passo) {
    std::lock_guard lk(mu);
    passos.push_back(std::move(passo));
    fios.insert(std::this_thread::get_id());
  }
};

struct MesaGravadora : Mesa {
  Registro& r;
  explicit MesaGravadora(Registro& registro) : r(registro) {}
  struct Estado : EstadoMesa {
    Registro& r;
    explicit Estado(Registro& registro) : r(registro) {}
    void attach() override { r.notar("attach"); }
  };
  // Counts each state made and records the thread that made it, under the same lock as notar.
  std::unique_ptr<EstadoMesa> novoEstado() override {
    {
      std::lock_guard lk(r.mu);
      ++r.estados;
      r.fios.insert(std::this_thread::get_id());
    }
    return std::make_unique<Estado>(r);
  }
  std::unique_ptr<Captura> criarCaptura(EstadoMesa&) override { return nullptr; }
  std::unique_ptr<AreaTransferencia> criarAreaTransferencia(EstadoMesa&) override { return nullptr; }
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa&) override { return nullptr; }
};

// Holds the desktop task until soltar().
struct Trava {
  std::mutex mu;
  std::condition_variable cv;
  bool entrou = false;
  bool solta = false;
  // entrou is set and announced before waiting, so esperarEntrada returns while the task is still
  // held here.
  void segurar() {
    std::unique_lock lk(mu);
    entrou = true;
    cv.notify_all();
    cv.wait(lk, [&] { return solta; });
  }
  void esperarEntrada() {
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return entrou; });
  }
  void soltar() {
    std::lock_guard lk(mu);
    solta = true;
    cv.notify_all();
  }
};

TEST(TarefaMesa, AnexaAntesDeCadaClosureNoMesmoFio) {
  Registro r;
  MesaGravadora mesa(r);
  TarefaMesa tarefa(mesa);
  // naMesa returning true here means each closure finished within the default limits.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tarefa.naMesa([&, i](AreaTransferencia*) { r.notar("closure " + std::to_string(i)); }));
  std::lock_guard lk(r.mu);
  EXPECT_EQ(r.passos, (std::vector<std::string>{"attach", "closure 0", "attach", "closure 1", "attach", "closure 2"}));
  EXPECT_EQ(r.estados, 1);  // one deskState, made on the task's thread
  EXPECT_EQ(r.fios.size(), 1u);
  // The task's thread differs from the test's, so the state was not made on the caller.
  EXPECT_FALSE(r.fios.contains(std::this_thread::get_id()));
}

TEST(TarefaMesa, FilaCheiaRecusaDepoisDaEsperaEAClosureNuncaRoda) {
  Registro r;
  MesaGravadora mesa(r);
  // Completion is hardly waited for, so one thread can queue closures behind a busy task.
  TarefaMesa tarefa(mesa, LimitesMesa{50ms, 1ms});
  Trava trava;
  // The closure blocks, so naMesa gives false after its 1 ms completion wait while the task stays
  // held inside it.
  EXPECT_FALSE(tarefa.naMesa([&](AreaTransferencia*) { trava.segurar(); }));
  // Waits until the task is inside the blocking closure, so the closures that follow can only
  // queue.
  trava.esperarEntrada();
  std::atomic<int> rodaram{0};
  // The busy task cannot finish them within 1 ms, so each call returns false. The test expects the
  // queue to have room for these 16.
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(tarefa.naMesa([&](AreaTransferencia*) { ++rodaram; }));
  std::atomic<bool> extraRodou{false};
  const auto antes = std::chrono::steady_clock::now();
  // With the queue full, the call waits out the 50 ms queue limit and then refuses. The closure is
  // dropped and never runs, as checked at the end.
  EXPECT_FALSE(tarefa.naMesa([&](AreaTransferencia*) { extraRodou = true; }));
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 50ms);
  trava.soltar();
  // Everything queued has run once a closure queued after it has; it is offered again while the
  // queue is still full.
  struct Fim {
    std::promise<void> p;
    std::once_flag uma;
  };
  auto fim = std::make_shared<Fim>();
  auto feito = fim->p.get_future();
  // A refused offer never runs, so the sentinel is offered again until one copy runs. call_once
  // keeps a second running copy from setting the promise twice.
  do {
    std::ignore = tarefa.naMesa([fim](AreaTransferencia*) { std::call_once(fim->uma, [&] { fim->p.set_value(); }); });
  } while (feito.wait_for(1s) != std::future_status::ready);
  EXPECT_EQ(rodaram.load(), 16);
  EXPECT_FALSE(extraRodou.load());
}

TEST(TarefaMesa, ClosureLentaDaFalsoNoLimiteEAsDeTrasRodamDepois) {
  Registro r;
  MesaGravadora mesa(r);
  // A long queue wait and a 100 ms completion wait, so only the completion limit can be reached.
  TarefaMesa tarefa(mesa, LimitesMesa{10s, 100ms});
  Trava trava;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(tarefa.naMesa([&](AreaTransferencia*) {
    trava.segurar();
    r.notar("lenta terminou");
  }));
  // The false result comes only after the full 100 ms completion wait.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);
  // Queued from another thread while the slow closure is still held, so it waits behind it.
  auto atras = std::async(std::launch::async, [&] { return tarefa.naMesa([&](AreaTransferencia*) { r.notar("de trás"); }); });
  trava.soltar();
  // It runs as soon as the slow closure is released, well within its limits, so its caller gets
  // true.
  EXPECT_TRUE(atras.get());
  std::lock_guard lk(r.mu);
  // The state is attached again before the second closure, even though the first call to naMesa
  // had already returned false.
  EXPECT_EQ(r.passos, (std::vector<std::string>{"attach", "lenta terminou", "attach", "de trás"}));
}

}  // namespace
}  // namespace quorva
