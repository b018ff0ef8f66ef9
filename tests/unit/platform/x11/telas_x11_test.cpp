#include "platform/linux/x11/telas_x11.h"

#include <gtest/gtest.h>

#include <algorithm>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "base/posse.h"
#include "platform/linux/x11/conexao_x11.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

// One X server for the suite; tests that make the server vanish start their own.
class TelasX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servidor_ = new teste::Xvfb("1280x800x24"); }
  static void TearDownTestSuite() {
    delete servidor_;
    servidor_ = nullptr;
  }
  static const std::string& display() { return servidor_->display(); }

 private:
  static inline teste::Xvfb* servidor_ = nullptr;
};

TEST_F(TelasX11, UmMonitorDoTamanhoDaTela) {
  quorva::TelasX11 telas(OrigemSessaoX11::soDisplay(display()));
  EXPECT_EQ(telas.monitores(), (std::vector<Retangulo>{{0, 0, 1280, 800}}));
}

using Monitores = PosseC<XRRMonitorInfo, XRRFreeMonitors>;

// A second monitor defined by a client lives as long as that client's connection.
TEST_F(TelasX11, MonitoresDefinidosNaOrdemDoServidor) {
  auto cliente = ConexaoX11::abrir(display());
  ASSERT_TRUE(cliente);
  Display* d = cliente->display();
  const Monitores novo(XRRAllocateMonitor(d, 0));
  ASSERT_TRUE(novo);
  novo->name = XInternAtom(d, "DIREITA", False);
  novo->x = 640;
  novo->y = 100;
  novo->width = 640;
  novo->height = 400;
  novo->mwidth = 170;
  novo->mheight = 110;
  XRRSetMonitor(d, DefaultRootWindow(d), novo.get());
  XSync(d, False);

  int n = 0;
  const Monitores vistos(XRRGetMonitors(d, DefaultRootWindow(d), True, &n));
  std::vector<Retangulo> ordemDoServidor;
  for (int i = 0; i < n; ++i) {
    const auto& m = vistos.get()[i];
    ordemDoServidor.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
  }

  const auto lista = quorva::TelasX11(OrigemSessaoX11::soDisplay(display())).monitores();
  EXPECT_EQ(lista, ordemDoServidor);
  auto ordenada = lista;
  std::sort(ordenada.begin(), ordenada.end(), [](const auto& a, const auto& b) { return a.esquerda < b.esquerda; });
  EXPECT_EQ(ordenada, (std::vector<Retangulo>{{0, 0, 1280, 800}, {640, 100, 1280, 500}}));
}

TEST(TelasX11SemServidor, ListaVazia) {
  teste::Xvfb x;
  quorva::TelasX11 telas(OrigemSessaoX11::soDisplay(x.display()));
  ASSERT_EQ(telas.monitores().size(), 1u);
  x.parar();
  EXPECT_TRUE(telas.monitores().empty());
  EXPECT_TRUE(quorva::TelasX11(OrigemSessaoX11::soDisplay(":")).monitores().empty());
}

TEST(ConexaoX11, ServidorQueSomeNaoEncerraOProcesso) {
  teste::Xvfb x;
  auto c = ConexaoX11::abrir(x.display());
  ASSERT_TRUE(c);
  XSync(c->display(), False);
  EXPECT_FALSE(c->perdida());
  x.parar();
  XNoOp(c->display());
  XSync(c->display(), False);
  EXPECT_TRUE(c->perdida());
  // Later requests on the dead connection return without reaching the (default, exiting) handlers.
  XSync(c->display(), False);
  EXPECT_TRUE(c->perdida());
}

}  // namespace
}  // namespace quorva
