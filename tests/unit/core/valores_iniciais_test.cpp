#include "core/valores_iniciais.h"

#include <gtest/gtest.h>

#include <future>

#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

TEST(ValoresIniciais, ConteudoInicial) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  ValoresIniciais v(falsa.sistema);
  EXPECT_EQ(v.pastaDados, pasta / "ProgramData" / "RadiruZizoAccess");
  EXPECT_EQ(v.fpsVideo.load(), 15);
  EXPECT_EQ(v.filaMesa.limite(), 16u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(v.vagasMensagens.tentarTomar()) << i;
  EXPECT_FALSE(v.vagasMensagens.tentarTomar());
  for (int i = 0; i < 8; ++i) v.vagasMensagens.devolver();

  // The desktop task is already running.
  std::promise<std::thread::id> fio;
  ASSERT_TRUE(v.filaMesa.postar([&] { fio.set_value(std::this_thread::get_id()); }));
  EXPECT_NE(fio.get_future().get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace quorva
