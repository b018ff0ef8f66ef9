/*
 * Tests ConexaoX11's error handling on an Xvfb server. An X error is reported by sincronizar()
 * only on the connection whose request caused it. It is reported once, and the later of two errors
 * is the one kept. Losing the server is reported both by verificarPerda(), without any request,
 * and by sincronizar().
 */
#include "platform/linux/x11/conexao_x11.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "support/xvfb.h"

namespace quorva {
namespace {

// An id chosen to name no window, so requests on it fail.
constexpr Window kJanelaInexistente = 0x7654321;

TEST(ConexaoX11Erros, FicamComAConexaoQueOsCausou) {
  teste::Xvfb x;
  auto a = ConexaoX11::abrir(x.display());
  auto b = ConexaoX11::abrir(x.display());
  ASSERT_TRUE(a && b);

  // Only a sends a bad request; b's own sync must come back with an empty Erro.
  XMapWindow(a->display(), kJanelaInexistente);
  XNoOp(b->display());
  const Erro erroB = b->sincronizar();
  EXPECT_EQ(erroB, Erro{});
  const Erro erroA = a->sincronizar();
  ASSERT_TRUE(erroA);
  // The text gives the error name and description, then the major and minor request codes, then
  // the error code.
  EXPECT_EQ(erroA->texto, "X: BadWindow (invalid Window parameter) (pedido " + std::to_string(X_MapWindow) +
                              ".0, erro " + std::to_string(BadWindow) + ")");
  // Read once.
  EXPECT_EQ(a->sincronizar(), Erro{});

  // The last one is kept.
  XMapWindow(a->display(), kJanelaInexistente);
  // Two failing requests in a row: the report names the later one, BadPixmap.
  XFreePixmap(a->display(), kJanelaInexistente);
  const Erro ultimo = a->sincronizar();
  ASSERT_TRUE(ultimo);
  EXPECT_NE(ultimo->texto.find("BadPixmap"), std::string::npos) << ultimo->texto;
}

TEST(ConexaoX11Erros, PerdaDaConexaoEUmErro) {
  teste::Xvfb x;
  auto c = ConexaoX11::abrir(x.display());
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->verificarPerda());
  // Stopping the server is detected through the connection alone.
  x.parar();
  // Noticed without sending anything.
  EXPECT_TRUE(c->verificarPerda());
  const Erro e = c->sincronizar();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, "conexão com o servidor X perdida");
}

}  // namespace
}  // namespace quorva
