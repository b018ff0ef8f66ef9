/*
 * Tests the frame queue's reserve, publish, next and release cycle, including the limit of two
 * waiting frames and the reuse of its buffers. Also checks that closing the queue wakes a blocked
 * reader and refuses further reservations.
 */
#include "screen/ffmpeg_fila.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace quorva {
namespace {

TEST(FilaQuadros, DoisNaFilaEBuffersReaproveitados) {
  FilaQuadros fila(16);
  std::set<const std::uint8_t*> vistos;
  for (int volta = 0; volta < 5; ++volta) {
    for (std::uint8_t i = 0; i < 2; ++i) {
      auto b = fila.reservar();
      ASSERT_EQ(b.size(), 16u);
      b[0] = static_cast<std::uint8_t>(volta * 2 + i);
      vistos.insert(b.data());
      fila.publicar();
    }
    // With two frames published and none taken, reservar returns an empty span instead of
    // blocking.
    EXPECT_TRUE(fila.reservar().empty()) << "a third frame while two wait";
    for (std::uint8_t i = 0; i < 2; ++i) {
      auto q = fila.proximo();
      ASSERT_EQ(q.size(), 16u);
      EXPECT_EQ(q[0], volta * 2 + i);
      // While one is written, another may be filled and queued.
      if (i == 0) {
        auto b = fila.reservar();
        ASSERT_FALSE(b.empty());
        vistos.insert(b.data());
        // desistir drops the reservation without queuing it, so the next proximo still yields the
        // second published frame.
        fila.desistir();
      }
      fila.liberar();
    }
  }
  // At most three distinct buffers over five rounds shows that buffers are reused rather than
  // allocated per frame.
  EXPECT_LE(vistos.size(), 3u);
}

TEST(FilaQuadros, FecharAcordaQuemEsperaERecusaMais) {
  FilaQuadros fila(8);
  // Starts non-empty, so the later empty check proves that proximo returned an empty span after
  // fechar.
  std::span<const std::uint8_t> recebido{reinterpret_cast<const std::uint8_t*>("x"), 1};
  std::thread escritor([&] { recebido = fila.proximo(); });
  fila.fechar();
  escritor.join();
  EXPECT_TRUE(recebido.empty());
  EXPECT_TRUE(fila.reservar().empty());
}

}  // namespace
}  // namespace quorva
