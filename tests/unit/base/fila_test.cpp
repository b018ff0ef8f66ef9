/*
 * Tests `FilaLimitada`: refusal beyond capacity, FIFO delivery, and a timed offer that waits for
 * room. It also checks that a stop request or `fechar` wakes blocked callers, and that a closed
 * queue still hands out what it holds.
 */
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
  // A full queue refuses `oferecer` at once. `oferecerAte` waits up to 20ms and then refuses as
  // well.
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
  // The offer blocks because the one slot is taken. The `retirar` below frees the slot and lets
  // value 2 in.
  auto ofertante = std::async(std::launch::async, [&] { return fila.oferecerAte(2, 60s); });
  EXPECT_EQ(fila.retirar(parada.get_token()), 1);
  EXPECT_TRUE(ofertante.get());
  EXPECT_EQ(fila.retirar(parada.get_token()), 2);
}

TEST(FilaLimitada, ParadaEFechamentoAcordamQuemEspera) {
  FilaLimitada<int> fila(2);
  std::stop_source parada;
  auto retirada = std::async(std::launch::async, [&] { return fila.retirar(parada.get_token()); });
  // The stop request wakes `retirar` waiting on an empty queue, and it returns nullopt.
  parada.request_stop();
  EXPECT_EQ(retirada.get(), std::nullopt);

  ASSERT_TRUE(fila.oferecer(1));
  ASSERT_TRUE(fila.oferecer(2));
  auto ofertante = std::async(std::launch::async, [&] { return fila.oferecerAte(3, 60s); });
  // `fechar` wakes the blocked timed offer, which returns false instead of waiting out its 60s.
  fila.fechar();
  EXPECT_FALSE(ofertante.get());
  EXPECT_FALSE(fila.oferecer(3));
  std::stop_source outra;
  EXPECT_EQ(fila.retirar(outra.get_token()), 1);  // what was queued can still be taken
  EXPECT_EQ(fila.retirar(outra.get_token()), 2);
  // Closed and empty, the queue returns nullopt at once, even though this token was never stopped.
  EXPECT_EQ(fila.retirar(outra.get_token()), std::nullopt);
}

}  // namespace
}  // namespace quorva
