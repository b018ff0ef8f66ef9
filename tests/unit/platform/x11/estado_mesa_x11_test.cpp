#include "platform/linux/x11/estado_mesa_x11.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/xvfb.h"

namespace quorva {
namespace {

// The active session moves between displays, as with a user switch.
TEST(EstadoMesaX11, SegueASessaoAtivaESoReconectaQuandoPrecisa) {
  teste::Xvfb a("320x240x24");
  teste::Xvfb b("320x240x24");
  auto ativa = std::make_shared<std::string>(a.display());
  OrigemSessaoX11 origem;
  origem.sessao = [ativa] { return std::optional<SessaoGrafica>(SessaoGrafica{*ativa, 0, {}}); };
  origem.raizProc = "/nao/existe";
  EstadoMesaX11 estado(origem);
  EXPECT_EQ(estado.conexao(), nullptr);

  estado.attach();
  ASSERT_NE(estado.conexao(), nullptr);
  EXPECT_EQ(estado.alvo().display, a.display());
  const auto geracao = estado.geracao();
  const ConexaoX11* primeira = estado.conexao();
  estado.attach();
  EXPECT_EQ(estado.conexao(), primeira);
  EXPECT_EQ(estado.geracao(), geracao);

  *ativa = b.display();
  estado.attach();
  EXPECT_EQ(estado.alvo().display, b.display());
  EXPECT_EQ(estado.geracao(), geracao + 1);

  // A session whose display cannot be reached: the thread stays where it was.
  *ativa = ":98765";
  estado.attach();
  EXPECT_EQ(estado.alvo().display, b.display());
  EXPECT_EQ(estado.geracao(), geracao + 1);
  EXPECT_FALSE(estado.conexao()->perdida());
}

}  // namespace
}  // namespace quorva
