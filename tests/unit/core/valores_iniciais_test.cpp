/*
 * Builds ValoresIniciais on a fake platform whose folder is temporary and whose input injector
 * records into a shared list. It then checks what the object holds as soon as it exists: the data
 * folder, a video rate of 15, eight message slots, and two tasks already running.
 */
#include "core/valores_iniciais.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/injetor_gravador.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

TEST(ValoresIniciais, ConteudoInicial) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  auto injetadas = std::make_shared<teste::Gravacao>();
  falsa.mesa.fabricaInjetor = teste::fabricaGravadora(injetadas);
  ValoresIniciais v(falsa.plataforma);
  EXPECT_EQ(v.pastaDados, pasta / "ProgramData" / "RadiruZizoAccess");
  EXPECT_EQ(v.fpsVideo.load(), 15);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(v.vagasMensagens.tentarTomar()) << i;
  EXPECT_FALSE(v.vagasMensagens.tentarTomar());
  // Gives back the eight slots the loop took; the refused ninth attempt showed that the count
  // stops at eight.
  for (int i = 0; i < 8; ++i) v.vagasMensagens.devolver();

  // The desktop task is already running.
  std::thread::id fio;
  ASSERT_TRUE(v.tarefaMesa.naMesa([&](AreaTransferencia*) { fio = std::this_thread::get_id(); }));
  EXPECT_NE(fio, std::this_thread::get_id());

  // So is the input task, behind a queue of 256 events.
  EXPECT_EQ(v.filaEntrada.capacidade(), 256u);
  // A block event offered to the queue must come out of the injector as Bloqueio{true}, which
  // shows that something already drains the queue.
  ASSERT_TRUE(v.filaEntrada.oferecer(InputEvent{.T = "blk", .On = true}));
  EXPECT_EQ(injetadas->esperar(1), std::vector<teste::Injecao>{teste::Bloqueio{true}});
}

}  // namespace
}  // namespace quorva
