#include "base/fila.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <mutex>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;

TEST(FilaLimitada, RecusaAlemDaCapacidadeEEntregaEmOrdem) {
  FilaLimitada<int> fila(3);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fila.oferecer(int{i}));
  EXPECT_FALSE(fila.oferecer(4));
  EXPECT_FALSE(fila.oferecerAte(4, 20ms));
  EXPECT_EQ(fila.tamanho(), 3u);
  std::stop_source parada;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(fila.retirar(parada.get_token()), i);
}

TEST(FilaLimitada, OfertaComPrazoEsperaVaga) {
  FilaLimitada<int> fila(1);
  ASSERT_TRUE(fila.oferecer(1));
  std::stop_source parada;
  auto ofertante = std::async(std::launch::async, [&] { return fila.oferecerAte(2, 60s); });
  EXPECT_EQ(fila.retirar(parada.get_token()), 1);
  EXPECT_TRUE(ofertante.get());
  EXPECT_EQ(fila.retirar(parada.get_token()), 2);
}

TEST(FilaLimitada, ParadaEFechamentoAcordamQuemEspera) {
  FilaLimitada<int> fila(2);
  std::stop_source parada;
  auto retirada = std::async(std::launch::async, [&] { return fila.retirar(parada.get_token()); });
  parada.request_stop();
  EXPECT_EQ(retirada.get(), std::nullopt);

  ASSERT_TRUE(fila.oferecer(1));
  ASSERT_TRUE(fila.oferecer(2));
  auto ofertante = std::async(std::launch::async, [&] { return fila.oferecerAte(3, 60s); });
  fila.fechar();
  EXPECT_FALSE(ofertante.get());
  EXPECT_FALSE(fila.oferecer(3));
  std::stop_source outra;
  EXPECT_EQ(fila.retirar(outra.get_token()), 1);  // what was queued can still be taken
  EXPECT_EQ(fila.retirar(outra.get_token()), 2);
  EXPECT_EQ(fila.retirar(outra.get_token()), std::nullopt);
}

TEST(FilaTrabalho, ExecutaEmOrdemNumSoFioERespeitaACapacidade) {
  FilaTrabalho fila(16);
  std::latch comecou(1);
  std::promise<void> portao;
  auto aberto = portao.get_future().share();
  std::mutex mu;
  std::vector<int> ordem;
  std::vector<std::thread::id> fios;

  ASSERT_TRUE(fila.oferecer([&] {
    comecou.count_down();
    aberto.wait();
  }));
  comecou.wait();  // the worker holds the first closure; the queue is empty again
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(fila.oferecer([&, i] {
      std::lock_guard lk(mu);
      ordem.push_back(i);
      fios.push_back(std::this_thread::get_id());
    })) << i;
  }
  EXPECT_FALSE(fila.oferecer([] {}));
  EXPECT_FALSE(fila.oferecerAte([] {}, 20ms));

  std::promise<void> fim;
  portao.set_value();
  ASSERT_TRUE(fila.oferecerAte([&] { fim.set_value(); }, 60s));
  fim.get_future().wait();
  std::vector<int> esperado(16);
  for (int i = 0; i < 16; ++i) esperado[i] = i;
  std::lock_guard lk(mu);
  EXPECT_EQ(ordem, esperado);
  for (const auto& f : fios) EXPECT_EQ(f, fios.front());
  EXPECT_NE(fios.front(), std::this_thread::get_id());
}

TEST(FilaTrabalho, PararTerminaOTrabalhoEmMaosEDescartaOResto) {
  FilaTrabalho fila(4);
  std::latch comecou(1);
  std::promise<void> portao;
  auto aberto = portao.get_future();
  std::atomic<int> executados{0};
  ASSERT_TRUE(fila.oferecer([&] {
    comecou.count_down();
    aberto.wait();
    ++executados;
  }));
  comecou.wait();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fila.oferecer([&] { ++executados; }));
  fila.pedirParada();
  EXPECT_FALSE(fila.oferecer([&] { ++executados; }));
  portao.set_value();
  fila.parar();
  EXPECT_EQ(executados.load(), 1);
}

}  // namespace
}  // namespace quorva
