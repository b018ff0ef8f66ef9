#include "base/temporizador.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/captura_log.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = Temporizador::Relogio;

// What the items did, in order, with the time each ran.
class Registro {
 public:
  std::function<void()> item(std::string nome) {
    return [this, nome = std::move(nome)] {
      std::lock_guard lk(mu_);
      feitos_.emplace_back(nome, Relogio::now());
      mudou_.notify_all();
    };
  }
  bool esperar(std::size_t n) {
    std::unique_lock lk(mu_);
    return mudou_.wait_for(lk, 10s, [&] { return feitos_.size() >= n; });
  }
  std::vector<std::string> nomes() {
    std::lock_guard lk(mu_);
    std::vector<std::string> r;
    for (auto& f : feitos_) r.push_back(f.first);
    return r;
  }
  Relogio::time_point quando(std::size_t i) {
    std::lock_guard lk(mu_);
    return feitos_.at(i).second;
  }

 private:
  std::mutex mu_;
  std::condition_variable mudou_;
  std::vector<std::pair<std::string, Relogio::time_point>> feitos_;
};

TEST(Temporizador, RodaNaOrdemDoTempoENuncaAntes) {
  Registro r;
  Temporizador t(8);
  const auto inicio = Relogio::now();
  ASSERT_TRUE(t.agendar(inicio + 300ms, r.item("c")));
  ASSERT_TRUE(t.agendar(inicio + 100ms, r.item("a")));
  ASSERT_TRUE(t.agendar(inicio + 200ms, r.item("b1")));
  ASSERT_TRUE(t.agendar(inicio + 200ms, r.item("b2")));  // same time: in the order scheduled
  ASSERT_TRUE(t.agendar(inicio - 1s, r.item("já")));     // past: at once
  ASSERT_TRUE(r.esperar(5));
  EXPECT_EQ(r.nomes(), (std::vector<std::string>{"já", "a", "b1", "b2", "c"}));
  EXPECT_GE(r.quando(1) - inicio, 100ms);
  EXPECT_GE(r.quando(2) - inicio, 200ms);
  EXPECT_GE(r.quando(4) - inicio, 300ms);
  EXPECT_EQ(t.pendentes(), 0u);
}

TEST(Temporizador, RecusaAlemDaCapacidade) {
  Registro r;
  Temporizador t(3);
  const auto depois = Relogio::now() + 200ms;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.agendar(depois, r.item(std::to_string(i))));
  EXPECT_FALSE(t.agendar(depois, r.item("demais")));
  EXPECT_EQ(t.pendentes(), 3u);
  ASSERT_TRUE(r.esperar(3));
  EXPECT_EQ(r.nomes(), (std::vector<std::string>{"0", "1", "2"}));
  // Room again once they ran.
  EXPECT_TRUE(t.agendar(Relogio::now(), r.item("3")));
  EXPECT_TRUE(r.esperar(4));
}

TEST(Temporizador, ItemAgendaOutroEFalhaDeItemNaoParaOsSeguintes) {
  teste::CapturaLog log;
  Registro r;
  Temporizador t(4);
  ASSERT_TRUE(t.agendar(Relogio::now(), [] { throw std::runtime_error("quebrou"); }));
  ASSERT_TRUE(t.agendar(Relogio::now(), [&] { EXPECT_TRUE(t.agendar(Relogio::now() + 50ms, r.item("filho"))); }));
  ASSERT_TRUE(r.esperar(1));
  EXPECT_EQ(r.nomes(), std::vector<std::string>{"filho"});
  EXPECT_TRUE(log.esperarTexto("falha em tarefa agendada: quebrou", 5s));
}

TEST(Temporizador, DestruirDescartaOsPendentesSemRodar) {
  Registro r;
  auto marcador = std::make_shared<int>(0);
  std::weak_ptr<int> vivo = marcador;
  {
    Temporizador t(2);
    ASSERT_TRUE(t.agendar(Relogio::now() + 1h, [&r, m = std::move(marcador)] { r.item("nunca")(); }));
  }
  EXPECT_TRUE(vivo.expired());  // the item and what it held are gone
  EXPECT_TRUE(r.nomes().empty());
}

}  // namespace
}  // namespace quorva
