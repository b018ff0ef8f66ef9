/*
 * Tests InjetorX11 on a 2560 × 1024 Xvfb server. Absolute moves map through the streamed
 * rectangle, or the primary monitor when nothing is streamed. Button and wheel events arrive as X
 * button presses. Characters missing from the us layout are typed on keycodes the injector borrows
 * and empties again when it goes. Blocking input disables the physical Xvfb devices and writes
 * them to a record file. The record is undone on unblock and on destruction, and MesaX11 undoes a
 * block left by a crash. The fixture's cliente connection observes, separate from the injector's
 * estado.
 */
#include "platform/linux/x11/injetor_x11.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/conexao_x11.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/mesa_x11.h"
#include "platform/linux/x11/telas_x11.h"
#include "screen/entrada_aplicar.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/xvfb.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>

#include "base/posse.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// A 2560×1024 root window shown as two monitors side by side.
class InjetorX11Teste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    servidor_ = new teste::Xvfb("2560x1024x24");
    // DISPLAY is set for the whole process before any fixture is built, so code that reads the
    // environment finds this server.
    setenv("DISPLAY", servidor_->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete servidor_;
    servidor_ = nullptr;
  }

  InjetorX11Teste() {
    cliente = ConexaoX11::abrir(servidor_->display());
    // estado is the connection the injectors use; cliente only observes.
    estado.attach();
  }

  Display* d() const { return cliente->display(); }
  std::unique_ptr<InjetorX11> novoInjetor() { return std::make_unique<InjetorX11>(estado, registro); }

  // What the injector sent has been handled by the server (it only flushes: its requests may still
  // wait behind ours otherwise).
  void sincronizar() const { XSync(estado.conexao()->display(), False); }

  std::pair<int, int> ponteiro() const {
    // The sync first makes the injector's pending requests take effect before the query; the
    // result is in root coordinates.
    sincronizar();
    Window r = 0;
    Window f = 0;
    int x = 0;
    int y = 0;
    int wx = 0;
    int wy = 0;
    unsigned m = 0;
    XQueryPointer(d(), DefaultRootWindow(d()), &r, &f, &x, &y, &wx, &wy, &m);
    return {x, y};
  }

  // A mapped 60×60 window at (100, 100) listening to `mascara`.
  Window janela(long mascara) {
    const Window w = XCreateSimpleWindow(d(), DefaultRootWindow(d()), 100, 100, 60, 60, 0, 0, 0);
    // StructureNotifyMask is added so the loop can wait for MapNotify, and only then do events
    // reach a visible window.
    XSelectInput(d(), w, mascara | StructureNotifyMask);
    XMapRaised(d(), w);
    XEvent ev;
    while (!proximo(ev) || ev.type != MapNotify) {
    }
    return w;
  }

  // The next event of the test client, waiting at most 10 s; MappingNotify refreshes its key map.
  bool proximo(XEvent& ev) {
    for (;;) {
      if (XPending(d()) > 0) {
        XNextEvent(d(), &ev);
        if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
        return true;
      }
      pollfd p{ConnectionNumber(d()), POLLIN, 0};
      // Waits up to 10 000 ms for data on the socket; false when nothing came.
      if (poll(&p, 1, 10'000) <= 0) return false;
    }
  }

  // Looks a device up by name in the XInput2 device list.
  std::optional<int> idDoDispositivo(const std::string& nome) {
    int n = 0;
    const PosseC<XIDeviceInfo, XIFreeDeviceInfo> todos(XIQueryDevice(d(), XIAllDevices, &n));
    for (int i = 0; i < n; ++i) {
      if (nome == todos.get()[i].name) return todos.get()[i].deviceid;
    }
    return std::nullopt;
  }

  bool ativado(int id) {
    sincronizar();
    Atom tipo = 0;
    int formato = 0;
    unsigned long n = 0;
    unsigned long resto = 0;
    unsigned char* v = nullptr;
    XIGetProperty(d(), id, XInternAtom(d(), "Device Enabled", False), 0, 1, False, XA_INTEGER, &tipo, &formato, &n,
                  &resto, &v);
    // A missing property reads as disabled; otherwise the first byte decides.
    const bool on = v && *v;
    XFree(v);
    return on;
  }

  // Moves the pointer as Xvfb's own mouse would, through that device.
  void moverPeloMouseDoXvfb(int x, int y) {
    sincronizar();
    const auto id = idDoDispositivo("Xvfb mouse");
    ASSERT_TRUE(id);
    XDevice* mouse = XOpenDevice(d(), static_cast<XID>(*id));
    ASSERT_TRUE(mouse);
    int eixos[2] = {x, y};
    // The motion is sent as coming from the Xvfb mouse device itself, unlike the injector's moves
    // through the XTest devices.
    XTestFakeDeviceMotionEvent(d(), mouse, False, 0, eixos, 2, CurrentTime);
    XCloseDevice(d(), mouse);
    XSync(d(), False);
  }

  static inline teste::Xvfb* servidor_ = nullptr;
  teste::PastaTemporaria pasta;
  // The record of disabled devices lives in the temporary folder, so each test starts without one.
  std::filesystem::path registro = pasta / "run" / "dispositivos-bloqueados";
  std::unique_ptr<ConexaoX11> cliente;
  EstadoMesaX11 estado;
};

TEST_F(InjetorX11Teste, MovimentoNaTelaVirtualDeDoisMonitoresEnaPrimaria) {
  // Two monitors of 1280×1024; the right one is the streamed area.
  for (const auto& [nome, x] : {std::pair{"ESQUERDA", 0}, std::pair{"DIREITA", 1280}}) {
    const PosseC<XRRMonitorInfo, XRRFreeMonitors> m(XRRAllocateMonitor(d(), 0));
    m->name = XInternAtom(d(), nome, False);
    m->x = x;
    m->width = 1280;
    m->height = 1024;
    // Physical sizes are needed by XRRSetMonitor but play no part in the mapping.
    m->mwidth = 340;
    m->mheight = 270;
    XRRSetMonitor(d(), DefaultRootWindow(d()), m.get());
  }
  XSync(d(), False);
  std::optional<Retangulo> direita;
  for (const Retangulo& r : TelasX11(OrigemSessaoX11::soDisplay(servidor_->display())).monitores()) {
    if (r == Retangulo{1280, 0, 2560, 1024}) direita = r;
  }
  ASSERT_TRUE(direita);

  auto injetor = novoInjetor();
  // The virtual screen is the whole root, both monitors.
  EXPECT_EQ(injetor->telaVirtual(), (Retangulo{0, 0, 2560, 1024}));
  EstadoTela tela;
  tela.definirRetanguloCapturado(*direita);
  struct Caso {
    double x, y;
    std::pair<int, int> pixel;
  };
  // The expected pixels fit left + x × (width − 1), truncated, with clamping. For example 1280 +
  // 0.5 × 1279 = 1919.5 gives 1919, while 1 gives 2559, not 2560. Out-of-range input like −3 or 7
  // stays on the edges.
  for (const Caso& c : {Caso{0, 0, {1280, 0}}, Caso{1, 1, {2559, 1023}}, Caso{0.5, 0.5, {1919, 511}},
                        Caso{-3, 7, {1280, 1023}}}) {
    applyInput(*injetor, InputEvent{.T = "m", .X = c.x, .Y = c.y}, tela);
    EXPECT_EQ(ponteiro(), c.pixel) << c.x << "," << c.y;
  }
  // Nothing streamed yet: the middle of the primary monitor, the whole root here.
  tela.definirRetanguloCapturado({});
  XRRDeleteMonitor(d(), DefaultRootWindow(d()), XInternAtom(d(), "ESQUERDA", False));
  XRRDeleteMonitor(d(), DefaultRootWindow(d()), XInternAtom(d(), "DIREITA", False));
  XSync(d(), False);
  applyInput(*injetor, InputEvent{.T = "m", .X = 0.5, .Y = 0.5}, tela);
  // With no monitors left, the primary area is the whole root: 0.5 × 2559 and 0.5 × 1023 truncate
  // to 1279 and 511.
  EXPECT_EQ(ponteiro(), std::pair(1279, 511));
}

TEST_F(InjetorX11Teste, CliquesERodaChegamAJanela) {
  const Window w = janela(ButtonPressMask | ButtonReleaseMask);
  auto injetor = novoInjetor();
  // Pixel (120, 130) of the root: (20, 30) in the window.
  const std::int32_t ax = 3073;
  // On the 0–65535 scale over the virtual desk, 3073 × 2560 / 65536 is about 120 and 8327 × 1024 /
  // 65536 is about 130.
  const std::int32_t ay = 8327;
  const std::uint32_t mover = kMouseMove | kMouseAbsolute | kMouseVirtualDesk;
  for (const std::uint32_t botao : {kMouseLeftDown, kMouseLeftUp, kMouseRightDown, kMouseRightUp, kMouseMiddleDown,
                                    kMouseMiddleUp}) {
    // Each button event also carries the move, so every press lands at the same point.
    injetor->enviarMouse({mover | botao, ax, ay, 0});
  }
  // One wheel step each way arrives as a press and release of button 4, then of button 5, making
  // ten events with the six button events.
  injetor->enviarMouse({kMouseWheel, 0, 0, kWheelDelta});
  injetor->enviarMouse({kMouseWheel, 0, 0, -kWheelDelta});
  std::vector<std::pair<int, unsigned>> vistos;
  XEvent ev;
  while (vistos.size() < 10 && proximo(ev)) {
    if (ev.type != ButtonPress && ev.type != ButtonRelease) continue;
    EXPECT_EQ(ev.xbutton.window, w);
    EXPECT_EQ(std::pair(ev.xbutton.x, ev.xbutton.y), std::pair(20, 30));
    vistos.emplace_back(ev.type, ev.xbutton.button);
  }
  EXPECT_EQ(vistos, (std::vector<std::pair<int, unsigned>>{{ButtonPress, 1},
                                                           {ButtonRelease, 1},
                                                           {ButtonPress, 3},
                                                           {ButtonRelease, 3},
                                                           {ButtonPress, 2},
                                                           {ButtonRelease, 2},
                                                           {ButtonPress, 4},
                                                           {ButtonRelease, 4},
                                                           {ButtonPress, 5},
                                                           {ButtonRelease, 5}}));
}

// Typing into a focused window, read back the way a client reads text.
TEST_F(InjetorX11Teste, TextoChegaQualquerQueSejaOLayout) {
  // Xutf8LookupString needs a UTF-8 locale, and "@im=none" keeps the input context from using an
  // input method server.
  ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8"));
  XSetLocaleModifiers("@im=none");
  const Window w = janela(KeyPressMask | KeyReleaseMask);
  XSetInputFocus(d(), w, RevertToParent, CurrentTime);
  XSync(d(), False);
  const PosseC<_XIM, XCloseIM> im(XOpenIM(d(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(im);
  const PosseC<_XIC, XDestroyIC> ic(
      XCreateIC(im.get(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w, nullptr));
  ASSERT_TRUE(ic);

  auto injetor = novoInjetor();
  {
    const auto caractere = [&](char16_t c, bool desce) {
      // A character is sent with virtual key 0 and the UTF-16 unit in the second field, flagged
      // kKeyUnicode.
      injetor->enviarTeclado({0, static_cast<std::uint16_t>(c), kKeyUnicode | (desce ? 0 : kKeyUp)});
    };
    const auto tecla = [&](std::uint16_t vk, bool desce, std::uint32_t extra = 0) {
      injetor->enviarTeclado({vk, 0, extra | (desce ? 0 : kKeyUp)});
    };
    // "a" is on the us layout; é, €, ż and a capital A (shifted) are not at its unshifted level.
    for (const char16_t c : {u'a', u'é'}) {
      caractere(c, true);
      caractere(c, false);
    }
    // Presses that overlap.
    caractere(u'€', true);
    caractere(u'ż', true);
    caractere(u'€', false);
    caractere(u'ż', false);
    caractere(u'A', true);
    caractere(u'A', false);
    // B without shift reads back as "b"; with shift held, C reads "C".
    tecla('B', true);
    tecla('B', false);
    // The shift press itself yields an empty text, the "" expected in the list.
    tecla(0x10, true);  // shift
    tecla('C', true);
    tecla('C', false);
    tecla(0x10, false);
    // An extended Return reads back as "\r" with the keypad Enter keysym.
    tecla(0x0D, true, kKeyExtended);
    tecla(0x0D, false, kKeyExtended);
    tecla(0xFF, true);  // no key: nothing
    caractere(u'1', true);
    caractere(u'1', false);
  }
  // Read while the Injetor lives, as a client reads its events as they come: the borrowed keycodes
  // are still mapped when its Xlib fetches the new map.
  std::vector<std::string> textos;
  std::vector<KeySym> simbolos;
  XEvent ev;
  // Only the first ten KeyPress events are kept; releases are skipped.
  while (simbolos.size() < 10 && proximo(ev)) {
    if (ev.type != KeyPress) continue;
    char buf[16] = {};
    KeySym s = NoSymbol;
    Status st = 0;
    const int n = Xutf8LookupString(ic.get(), &ev.xkey, buf, sizeof buf, &s, &st);
    simbolos.push_back(s);
    // A negative count from the lookup is taken as no text.
    textos.emplace_back(buf, static_cast<std::size_t>(std::max(n, 0)));
  }
  EXPECT_EQ(textos, (std::vector<std::string>{"a", "é", "€", "ż", "A", "b", "", "C", "\r", "1"}))
      << ::testing::PrintToString(simbolos);
  // Index 8 is the extended Return; the guard keeps a short list from being indexed past its end.
  EXPECT_EQ(simbolos.size() > 8 ? simbolos[8] : 0, static_cast<KeySym>(XK_KP_Enter));

  // Once the Injetor goes, the borrowed keycodes are empty again.
  injetor.reset();
  int minimo = 0;
  int maximo = 0;
  int porCodigo = 0;
  XDisplayKeycodes(d(), &minimo, &maximo);
  const PosseC<KeySym, XFree> mapa(XGetKeyboardMapping(d(), static_cast<KeyCode>(minimo), maximo - minimo + 1, &porCodigo));
  // porCodigo keysyms per keycode, so this walks every keysym of every keycode in the range.
  for (int i = 0; i < (maximo - minimo + 1) * porCodigo; ++i) {
    EXPECT_NE(mapa.get()[i], static_cast<KeySym>(0xE9)) << i;
    EXPECT_NE(mapa.get()[i], static_cast<KeySym>(0x10020AC)) << i;
    EXPECT_NE(mapa.get()[i], static_cast<KeySym>(0x100017C)) << i;
  }
}

TEST_F(InjetorX11Teste, BloqueioParaOsDispositivosDoComputadorENaoOXTest) {
  const auto mouse = idDoDispositivo("Xvfb mouse");
  const auto teclado = idDoDispositivo("Xvfb keyboard");
  const auto mouseXTest = idDoDispositivo("Virtual core XTEST pointer");
  const auto tecladoXTest = idDoDispositivo("Virtual core XTEST keyboard");
  // Xvfb exposes both the physical-style devices and the XTest ones; the test needs all four.
  ASSERT_TRUE(mouse && teclado && mouseXTest && tecladoXTest);
  {
    auto injetor = novoInjetor();
    injetor->bloquearEntrada(true);
    EXPECT_FALSE(ativado(*mouse));
    EXPECT_FALSE(ativado(*teclado));
    EXPECT_TRUE(ativado(*mouseXTest));
    EXPECT_TRUE(ativado(*tecladoXTest));
    // The record names what was disabled.
    const std::string texto = teste::lerArquivo(registro);
    // A record line is the display, the device id and the device name, separated by tabs and
    // ending in a newline.
    EXPECT_NE(texto.find(servidor_->display() + "\t" + std::to_string(*mouse) + "\tXvfb mouse\n"), std::string::npos);
    EXPECT_NE(texto.find("\tXvfb keyboard\n"), std::string::npos);
    // The server refuses to disable XTest devices anyway; they are neither touched nor recorded.
    EXPECT_EQ(texto.find("XTEST"), std::string::npos);

    // The computer's own mouse moves nothing; XTest input still does.
    injetor->enviarMouse({kMouseMove | kMouseAbsolute | kMouseVirtualDesk, 0, 0, 0});
    moverPeloMouseDoXvfb(300, 200);
    EXPECT_EQ(ponteiro(), std::pair(0, 0));
    injetor->enviarMouse({kMouseMove | kMouseAbsolute | kMouseVirtualDesk, 65535, 65535, 0});
    // 65535 on both axes is the last pixel of the virtual desk.
    EXPECT_EQ(ponteiro(), std::pair(2559, 1023));

    // Unblocking re-enables the devices and deletes the record; blocking again disables them anew.
    injetor->bloquearEntrada(false);
    EXPECT_TRUE(ativado(*mouse));
    EXPECT_FALSE(std::filesystem::exists(registro));
    injetor->bloquearEntrada(true);
    EXPECT_FALSE(ativado(*mouse));
  }
  // Gone with the Injetor.
  EXPECT_TRUE(ativado(*mouse));
  EXPECT_TRUE(ativado(*teclado));
  EXPECT_FALSE(std::filesystem::exists(registro));
  // Once enabled again, the Xvfb mouse moves the pointer.
  moverPeloMouseDoXvfb(300, 200);
  EXPECT_EQ(ponteiro(), std::pair(300, 200));
}

TEST_F(InjetorX11Teste, BloqueioDeixadoPorUmaQuedaEhDesfeito) {
  const auto mouse = idDoDispositivo("Xvfb mouse");
  ASSERT_TRUE(mouse);
  // Disabling the device directly, with a record naming it, reproduces what a crash during a block
  // leaves behind.
  unsigned char zero = 0;
  XIChangeProperty(d(), *mouse, XInternAtom(d(), "Device Enabled", False), XA_INTEGER, 8, PropModeReplace, &zero, 1);
  XSync(d(), False);
  ASSERT_FALSE(ativado(*mouse));
  // An entry of another display stays for that display's next run.
  const std::string outro = ":99\t6\tXvfb mouse\n";
  std::filesystem::create_directories(registro.parent_path());
  teste::escreverArquivo(registro, outro + servidor_->display() + "\t" + std::to_string(*mouse) + "\tXvfb mouse\n");

  // bloqueioDeixado() reports whether the record file exists.
  MesaX11 mesa(registro);
  EXPECT_TRUE(mesa.bloqueioDeixado());
  // Creating an injector re-enables this display's devices and removes only its entries from the
  // record.
  const auto injetor = mesa.criarInjetor(estado);
  ASSERT_TRUE(injetor);
  EXPECT_TRUE(ativado(*mouse));
  EXPECT_EQ(teste::lerArquivo(registro), outro);
  std::filesystem::remove(registro);
  EXPECT_FALSE(mesa.bloqueioDeixado());
}

TEST_F(InjetorX11Teste, SemConexaoNaoHaInjetor) {
  // This state was never attached, so there is no connection to inject into.
  EstadoMesaX11 solto;
  EXPECT_EQ(MesaX11(registro).criarInjetor(solto), nullptr);
}

}  // namespace
}  // namespace quorva
