#include "core/valores_iniciais.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

TEST(ValoresIniciais, ConteudoInicial) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  ValoresIniciais v(falsa.plataforma);
  EXPECT_EQ(v.pastaDados, pasta / "ProgramData" / "RadiruZizoAccess");
  EXPECT_EQ(v.fpsVideo.load(), 15);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(v.vagasMensagens.tentarTomar()) << i;
  EXPECT_FALSE(v.vagasMensagens.tentarTomar());
  for (int i = 0; i < 8; ++i) v.vagasMensagens.devolver();

  // The desktop task is already running.
  std::thread::id fio;
  ASSERT_TRUE(v.tarefaMesa.naMesa([&] { fio = std::this_thread::get_id(); }));
  EXPECT_NE(fio, std::this_thread::get_id());
}

}  // namespace
}  // namespace quorva
