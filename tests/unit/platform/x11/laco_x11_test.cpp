/*
 * Tests the X event loop. Handlers registered from inside executar run on the loop's own thread.
 * Each later executar call has already dispatched every event the server sent before the call.
 * After the server vanishes or after parar, executar returns false and does not run its callback.
 * An unusable display name makes abrir return null.
 */
#include "platform/linux/x11/laco_x11.h"

#include <gtest/gtest.h>

#include <thread>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "support/xvfb.h"

namespace quorva {
namespace {

TEST(LacoX11, EventosAntesDaChamadaJaForamDespachados) {
  teste::Xvfb x;
  auto laco = LacoX11::abrir({x.display(), std::nullopt});
  ASSERT_TRUE(laco);
  int mudancas = 0;  // loop thread only
  std::thread::id fioDoLaco;
  ASSERT_TRUE(laco->executar([&](ConexaoX11& c) {
    fioDoLaco = std::this_thread::get_id();
    XSelectInput(c.display(), DefaultRootWindow(c.display()), PropertyChangeMask);
    laco->aoEvento(PropertyNotify, [&](const XEvent&) { ++mudancas; });
  }));
  // The setup callback ran on the loop's thread, not on the test thread.
  EXPECT_NE(fioDoLaco, std::this_thread::get_id());

  // A second, separate client makes the changes, so the events reach the loop from outside.
  auto outro = ConexaoX11::abrir(x.display());
  ASSERT_TRUE(outro);
  Display* d = outro->display();
  const Atom nome = XInternAtom(d, "QUORVA_TESTE", False);
  for (int i = 1; i <= 20; ++i) {
    const unsigned char valor = static_cast<unsigned char>(i);
    XChangeProperty(d, DefaultRootWindow(d), nome, XA_STRING, 8, PropModeReplace, &valor, 1);
    // XSync makes the server handle the change, and so queue the PropertyNotify, before executar
    // is called. For that reason exactly i changes must be counted on each round.
    XSync(d, False);
    int vistas = 0;
    ASSERT_TRUE(laco->executar([&](ConexaoX11&) { vistas = mudancas; }));
    ASSERT_EQ(vistas, i);
  }
}

TEST(LacoX11, TerminaQuandoOServidorSomeOuQuandoParado) {
  teste::Xvfb x;
  auto laco = LacoX11::abrir({x.display(), std::nullopt});
  ASSERT_TRUE(laco);
  x.parar();
  bool rodou = false;
  EXPECT_FALSE(laco->executar([&](ConexaoX11&) { rodou = true; }));
  EXPECT_FALSE(rodou);

  teste::Xvfb y;
  auto outro = LacoX11::abrir({y.display(), std::nullopt});
  ASSERT_TRUE(outro);
  EXPECT_TRUE(outro->executar([](ConexaoX11&) {}));
  outro->parar();
  EXPECT_FALSE(outro->executar([&](ConexaoX11&) { rodou = true; }));
  EXPECT_FALSE(rodou);

  // ":" names no display, so opening fails and no loop exists.
  EXPECT_EQ(LacoX11::abrir({":", std::nullopt}), nullptr);
}

}  // namespace
}  // namespace quorva
