/*
 * Tests CapturaX11 against Xvfb servers. Each capture is compared pixel by pixel with
 * JanelaTeste's pattern, and XShm is checked to give the same pixels as XGetImage. A repeated
 * capture must report inalterada only while nothing changed inside the rectangle. Rectangles that
 * are empty or off the screen are refused. Monitor changes and a replaced server must lead to
 * reiniciar, and a dead server to interrompida. Own servers cover the fallbacks when DAMAGE or
 * MIT-SHM is missing or refused, and the factory's log lines.
 */
#include "platform/linux/x11/captura_x11.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "base/posse.h"
#include "janela_teste.h"
#include "platform/linux/x11/mesa_x11.h"
#include "support/captura_log.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::JanelaTeste;

// Pixels are 4 bytes. Row y starts at y × passo, widened to ptrdiff_t before adding. For example x
// 2, y 1 with passo 4096 reads bytes 4104 to 4107. Only the low 24 bits are kept, because the
// servers here have depth 24.
std::uint32_t pixel(const ImagemTela& i, int x, int y) {
  std::uint32_t v = 0;
  std::memcpy(&v, i.pixels + static_cast<std::ptrdiff_t>(y) * i.passo + x * 4, 4);
  return v & 0xffffff;
}

// Every pixel of the picture of r against the pattern; the first difference, or nothing.
std::optional<std::string> diferencaDoPadrao(const ImagemTela& i, const Retangulo& r) {
  // A stride under 4 bytes per pixel would make pixel() read past each row, so such a picture is
  // rejected before any pixel is read.
  if (i.largura != r.largura() || i.altura != r.altura() || i.passo < 4 * i.largura) return "tamanho errado";
  for (int y = 0; y < i.altura; ++y) {
    for (int x = 0; x < i.largura; ++x) {
      // The pattern depends on screen coordinates, so a picture of a sub-rectangle is checked at
      // its offset. Pixel (0, 0) of {130, 60, 131, 61} is compared with padrao(130, 60).
      const auto esperado = JanelaTeste::padrao(r.esquerda + x, r.topo + y);
      if (pixel(i, x, y) != esperado) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(pixel(i, x, y)) +
               " em vez de " + std::to_string(esperado);
      }
    }
  }
  return std::nullopt;
}

// One X server for the suite; tests that stop or reconfigure a server start their own.
class CapturaX11Teste : public ::testing::Test {
 protected:
  // The server is created before any fixture object exists, which estado_'s initialiser below
  // relies on through display().
  static void SetUpTestSuite() { servidor_ = new teste::Xvfb("1024x768x24"); }
  static void TearDownTestSuite() {
    delete servidor_;
    servidor_ = nullptr;
  }
  static const std::string& display() { return servidor_->display(); }

  // Each test attaches its own state to the shared server and stops at once if that fails.
  void SetUp() override {
    estado_.attach();
    ASSERT_NE(estado_.conexao(), nullptr);
  }

  EstadoMesaX11 estado_{OrigemSessaoX11::soDisplay(display())};

 private:
  static inline teste::Xvfb* servidor_ = nullptr;
};

class PorMetodo : public CapturaX11Teste, public ::testing::WithParamInterface<CapturaX11::Metodo> {};

TEST_P(PorMetodo, PixelsSaoOsDaJanela) {
  const Retangulo area{100, 50, 420, 290};
  JanelaTeste janela(display(), area);
  auto captura = CapturaX11::criar(estado_, GetParam());
  ASSERT_TRUE(captura);
  // On this server automatico picks XShm; xgetimage forces the other method.
  EXPECT_EQ(captura->nome(), GetParam() == CapturaX11::Metodo::automatico ? "XShm" : "XGetImage");
  // Rectangles are left, top, right, bottom with right and bottom exclusive. These cover the whole
  // window, a single pixel, and the window shrunk by one pixel on each side.
  for (const Retangulo r : {area, Retangulo{130, 60, 131, 61}, Retangulo{101, 51, 419, 289}}) {
    const auto res = captura->capturar(r);
    ASSERT_EQ(res.status, StatusCaptura::ok) << res.erro;
    EXPECT_EQ(diferencaDoPadrao(res.imagem, r), std::nullopt) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(CapturaX11, PorMetodo,
                         ::testing::Values(CapturaX11::Metodo::automatico, CapturaX11::Metodo::xgetimage));

TEST_F(CapturaX11Teste, XShmEXGetImageDaoOsMesmosPixels) {
  JanelaTeste janela(display(), {0, 0, 1024, 768});
  // The painted square covers root x 200–259 and y 300–329, so pixel (210, 310) must carry its
  // colour.
  janela.pintar({200, 300, 260, 330}, 0x123456);
  auto shm = CapturaX11::criar(estado_);
  auto getImage = CapturaX11::criar(estado_, CapturaX11::Metodo::xgetimage);
  ASSERT_TRUE(shm && getImage);
  ASSERT_EQ(shm->nome(), "XShm");
  const Retangulo tela{0, 0, 1024, 768};
  const auto a = shm->capturar(tela);
  const auto b = getImage->capturar(tela);
  ASSERT_EQ(a.status, StatusCaptura::ok) << a.erro;
  ASSERT_EQ(b.status, StatusCaptura::ok) << b.erro;
  ASSERT_EQ(a.imagem.largura, b.imagem.largura);
  ASSERT_EQ(a.imagem.altura, b.imagem.altura);
  EXPECT_EQ(pixel(a.imagem, 210, 310), 0x123456u);
  for (int y = 0; y < a.imagem.altura; ++y) {
    // ASSERT stops at the first pixel where the two methods differ instead of reporting thousands.
    for (int x = 0; x < a.imagem.largura; ++x) ASSERT_EQ(pixel(a.imagem, x, y), pixel(b.imagem, x, y)) << x << "," << y;
  }
}

TEST_F(CapturaX11Teste, InalteradaSoQuandoNadaMudouNoRetangulo) {
  const Retangulo area{0, 0, 400, 300};
  JanelaTeste janela(display(), area);
  auto captura = CapturaX11::criar(estado_);
  ASSERT_TRUE(captura);
  const Retangulo r{10, 10, 210, 110};

  const auto primeira = captura->capturar(r);
  ASSERT_EQ(primeira.status, StatusCaptura::ok) << primeira.erro;
  const auto segunda = captura->capturar(r);
  ASSERT_EQ(segunda.status, StatusCaptura::inalterada);
  // An unchanged capture hands back the same pixel buffer as the previous one, still holding the
  // right picture.
  EXPECT_EQ(segunda.imagem.pixels, primeira.imagem.pixels);
  EXPECT_EQ(diferencaDoPadrao(segunda.imagem, r), std::nullopt);

  // A change outside the rectangle leaves it unchanged.
  janela.pintar({300, 200, 320, 220}, 0xff0000);
  EXPECT_EQ(captura->capturar(r).status, StatusCaptura::inalterada);

  // Every change made before a call is in that call's picture.
  for (std::uint32_t i = 1; i <= 60; ++i) {
    // Colours stay below 0x1000000 (60 × 0x010203 is 0x3C78B4), so the mask in pixel() leaves them
    // intact.
    const std::uint32_t cor = 0x010203 * i;
    // Round i paints root pixel (20 + i, 20). Inside r, which starts at (10, 10), that is (10 + i,
    // 10); round 1 lands at (11, 10).
    janela.pintar({20 + i, 20, 21 + i, 21}, cor);
    const auto res = captura->capturar(r);
    ASSERT_EQ(res.status, StatusCaptura::ok) << "volta " << i;
    ASSERT_EQ(pixel(res.imagem, 10 + static_cast<int>(i), 10), cor) << "volta " << i;
  }

  // Another rectangle is a fresh picture, and so is the first one again.
  EXPECT_EQ(captura->capturar({0, 0, 50, 50}).status, StatusCaptura::ok);
  // Capturing another rectangle in between makes the next capture of r a full one; only the repeat
  // right after it is inalterada.
  EXPECT_EQ(captura->capturar(r).status, StatusCaptura::ok);
  EXPECT_EQ(captura->capturar(r).status, StatusCaptura::inalterada);
}

struct CasoRecusado {
  Retangulo r;
  std::string erro;
};

class Recusado : public CapturaX11Teste, public ::testing::WithParamInterface<CasoRecusado> {};

// After a refusal the same capture object still works for a valid rectangle.
TEST_P(Recusado, ComOMotivo) {
  auto captura = CapturaX11::criar(estado_);
  ASSERT_TRUE(captura);
  const auto res = captura->capturar(GetParam().r);
  EXPECT_EQ(res.status, StatusCaptura::erro);
  EXPECT_EQ(res.erro, GetParam().erro);
  EXPECT_EQ(captura->capturar({0, 0, 10, 10}).status, StatusCaptura::ok);
}

// Cases in order are zero width, zero height, right and bottom before left and top, a negative
// left, a right edge of 1025 on a 1024-wide screen, and a bottom edge of 769 on a 768-high screen.
INSTANTIATE_TEST_SUITE_P(CapturaX11, Recusado,
                         ::testing::Values(CasoRecusado{{10, 10, 10, 50}, "retângulo vazio"},
                                           CasoRecusado{{10, 10, 50, 10}, "retângulo vazio"},
                                           CasoRecusado{{50, 50, 10, 10}, "retângulo vazio"},
                                           CasoRecusado{{-1, 0, 10, 10}, "retângulo fora da tela"},
                                           CasoRecusado{{1000, 700, 1025, 768}, "retângulo fora da tela"},
                                           CasoRecusado{{0, 0, 1024, 769}, "retângulo fora da tela"}));

using Monitores = PosseC<XRRMonitorInfo, XRRFreeMonitors>;

// A monitor defined by a client lives as long as that client's connection.
std::unique_ptr<ConexaoX11> definirMonitor(const std::string& display, const Retangulo& r, bool primario) {
  // The monitor is set through a new connection and lasts only as long as that connection, so the
  // caller must keep the returned client.
  auto cliente = ConexaoX11::abrir(display);
  Display* d = cliente->display();
  // Allocated with no outputs; physical size is given as 100 × 100 mm.
  const Monitores novo(XRRAllocateMonitor(d, 0));
  novo->name = XInternAtom(d, "SEGUNDO", False);
  novo->x = static_cast<int>(r.esquerda);
  novo->y = static_cast<int>(r.topo);
  novo->width = static_cast<int>(r.largura());
  novo->height = static_cast<int>(r.altura());
  novo->mwidth = 100;
  novo->mheight = 100;
  novo->primary = primario ? True : False;
  XRRSetMonitor(d, DefaultRootWindow(d), novo.get());
  // XSync makes the monitor exist on the server before the function returns.
  XSync(d, False);
  return cliente;
}

TEST_F(CapturaX11Teste, MonitorNovoOuRetiradoPedeReinicio) {
  JanelaTeste janela(display(), {0, 0, 1024, 768});
  auto antes = CapturaX11::criar(estado_);
  ASSERT_TRUE(antes);
  ASSERT_EQ(antes->monitores(), (std::vector<Retangulo>{{0, 0, 1024, 768}}));
  EXPECT_EQ(antes->primaria(), (Retangulo{0, 0, 1024, 768}));
  ASSERT_EQ(antes->capturar({0, 0, 100, 100}).status, StatusCaptura::ok);

  const Retangulo segundo{512, 100, 1024, 500};
  auto cliente = definirMonitor(display(), segundo, true);
  // The capture made before the new monitor reports reiniciar instead of a picture.
  EXPECT_EQ(antes->capturar({0, 0, 100, 100}).status, StatusCaptura::reiniciar);

  auto depois = CapturaX11::criar(estado_);
  ASSERT_TRUE(depois);
  auto lista = depois->monitores();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_NE(std::find(lista.begin(), lista.end(), segundo), lista.end());
  // primaria() gives the new primary monitor's size, 512 × 400, placed at the origin.
  EXPECT_EQ(depois->primaria(), (Retangulo{0, 0, 512, 400}));
  const auto res = depois->capturar(segundo);
  ASSERT_EQ(res.status, StatusCaptura::ok) << res.erro;
  EXPECT_EQ(diferencaDoPadrao(res.imagem, segundo), std::nullopt);

  // Unplugged.
  Display* d = cliente->display();
  // The monitor is deleted by the same client that defined it; sincronizar() returning no error
  // confirms the server accepted this.
  XRRDeleteMonitor(d, DefaultRootWindow(d), XInternAtom(d, "SEGUNDO", False));
  ASSERT_EQ(cliente->sincronizar(), Erro{});
  EXPECT_EQ(depois->capturar(segundo).status, StatusCaptura::reiniciar);
}

TEST(CapturaX11ServidorProprio, ServidorQueMorreEOutroNoMesmoNumero) {
  auto primeiro = std::make_unique<teste::Xvfb>("640x480x24");
  const std::string numero = primeiro->display();
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay(numero));
  estado.attach();
  ASSERT_NE(estado.conexao(), nullptr);
  // The generation tells a reconnection apart from a kept connection.
  const auto geracao = estado.geracao();
  auto captura = CapturaX11::criar(estado);
  ASSERT_TRUE(captura);
  ASSERT_EQ(captura->capturar({0, 0, 64, 64}).status, StatusCaptura::ok);

  // attach() keeps a live connection.
  estado.attach();
  EXPECT_EQ(estado.geracao(), geracao);

  // After the server stops, capture reports interrompida with the lost-connection text, and keeps
  // doing so until a new server appears.
  primeiro->parar();
  const auto morta = captura->capturar({0, 0, 64, 64});
  EXPECT_EQ(morta.status, StatusCaptura::interrompida);
  EXPECT_EQ(morta.erro, "conexão com o servidor X perdida");
  estado.attach();  // nothing to attach to: stays as it was
  EXPECT_EQ(estado.geracao(), geracao);
  EXPECT_EQ(captura->capturar({0, 0, 64, 64}).status, StatusCaptura::interrompida);

  teste::OpcoesXvfb mesmoNumero;
  mesmoNumero.display = numero;
  // A new server under the same display number lets attach() reconnect. The generation rises by
  // one and the old capture asks for reiniciar.
  teste::Xvfb segundo("800x600x24", mesmoNumero);
  estado.attach();
  EXPECT_EQ(estado.geracao(), geracao + 1);
  EXPECT_EQ(captura->capturar({0, 0, 64, 64}).status, StatusCaptura::reiniciar);
  captura = CapturaX11::criar(estado);
  ASSERT_TRUE(captura);
  JanelaTeste janela(numero, {0, 0, 800, 600});
  // The bottom-right corner of the new 800 × 600 screen checks that the new capture uses the new
  // size.
  const auto res = captura->capturar({700, 500, 800, 600});
  ASSERT_EQ(res.status, StatusCaptura::ok) << res.erro;
  EXPECT_EQ(diferencaDoPadrao(res.imagem, {700, 500, 800, 600}), std::nullopt);
}

TEST(CapturaX11ServidorProprio, SemDamageTodaCapturaENova) {
  teste::OpcoesXvfb semDamage;
  semDamage.semExtensao = {"DAMAGE"};
  teste::Xvfb x("320x240x24", semDamage);
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay(x.display()));
  estado.attach();
  auto captura = CapturaX11::criar(estado);
  ASSERT_TRUE(captura);
  // Without DAMAGE no change can be tracked, so even identical repeated captures all report ok.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(captura->capturar({0, 0, 32, 32}).status, StatusCaptura::ok);
}

// The factory names its choice in the log the first time and whenever it changes.
TEST(CapturaX11ServidorProprio, EscolhaNoLogQuandoMuda) {
  teste::Xvfb comShm("320x240x24");
  teste::OpcoesXvfb opcoes;
  opcoes.semExtensao = {"MIT-SHM"};
  teste::Xvfb semShm("320x240x24", opcoes);
  EstadoMesaX11 a(OrigemSessaoX11::soDisplay(comShm.display()));
  EstadoMesaX11 b(OrigemSessaoX11::soDisplay(semShm.display()));
  a.attach();
  b.attach();
  MesaX11 mesa;
  teste::CapturaLog log;
  // The order a, a, b, b, a changes the method three times, and repeated choices add no log line.
  for (EstadoMesaX11* e : {&a, &a, &b, &b, &a}) {
    auto c = mesa.criarCaptura(*e);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nome(), e == &a ? "XShm" : "XGetImage");
  }
  EXPECT_EQ(log.textos(),
            (std::vector<std::string>{"captura: XShm", "captura: XGetImage (MIT-SHM ausente)", "captura: XShm"}));
}

// Over TCP the server cannot tell who the client is, so it refuses to attach a private segment.
TEST(CapturaX11ServidorProprio, XShmRecusadoCaiParaXGetImage) {
  teste::OpcoesXvfb opcoes;
  opcoes.tcp = true;
  teste::Xvfb x("320x240x24", opcoes);
  JanelaTeste janela(x.display(), {0, 0, 320, 240});
  // Prefixing the host makes the client connect over TCP instead of the local socket.
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay("127.0.0.1" + x.display()));
  estado.attach();
  auto captura = CapturaX11::criar(estado);
  ASSERT_TRUE(captura);
  EXPECT_EQ(captura->nome(), "XGetImage");
  // rfind(..., 0) == 0 checks that descricao() starts with that prefix.
  EXPECT_EQ(captura->descricao().rfind("XGetImage (XShmAttach falhou: X: BadAccess", 0), 0u) << captura->descricao();
  const auto res = captura->capturar({10, 20, 300, 200});
  ASSERT_EQ(res.status, StatusCaptura::ok) << res.erro;
  EXPECT_EQ(diferencaDoPadrao(res.imagem, {10, 20, 300, 200}), std::nullopt);
}

TEST(CapturaX11ServidorProprio, SemDisplayNaoHaCaptura) {
  // A display of ":" names no server, so attach() leaves no connection and both factories return
  // null.
  EstadoMesaX11 estado(OrigemSessaoX11::soDisplay(":"));
  estado.attach();
  EXPECT_EQ(estado.conexao(), nullptr);
  EXPECT_EQ(CapturaX11::criar(estado), nullptr);
  EXPECT_EQ(MesaX11().criarCaptura(estado), nullptr);
}

}  // namespace
}  // namespace quorva
