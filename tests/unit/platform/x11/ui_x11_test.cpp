/*
 * Drives the X11 UI against one Xvfb shared by the suite, using a separate connection of the
 * test's own to read screen pixels, find windows by _NET_WM_NAME and inject input through XTest.
 * Each window gets a recording controller that stores what its thread saw in a Registro guarded by
 * a mutex and condition variable, and the test thread waits on it with a time limit. Aberta owns
 * one window; noFio runs code on the window's thread and waits, which also places the check after
 * everything that thread did before.
 */
#include "platform/linux/ui/ui_x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/x11/conexao_x11.h"
#include "support/xvfb.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include "base/posse.h"
#include "platform/linux/x11/propriedade_x11.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
// Every wait in the file gives up after this long, so a hang fails the test instead of blocking
// the run.
constexpr auto kLimite = 10s;

// XDestroyImage is a macro.
void destruirImagem(XImage* i) { XDestroyImage(i); }

// What the window thread did, for the test thread to wait on.
struct Registro {
  std::mutex mu;
  std::condition_variable cv;
  int aberturas = 0;
  int pinturas = 0;
  std::thread::id thread;
  std::vector<EventoUi> eventos;
  bool saiu = false;
  // Set by the exit callback: true when it ran before the controller's destructor.
  bool controleVivoNaSaida = false;
  bool controleDestruido = false;

  template <class P>
  bool esperar(P p) {
    std::unique_lock<std::mutex> l(mu);
    // wait_for with a predicate returns the predicate's final value, so false means the limit
    // passed first.
    return cv.wait_for(l, kLimite, p);
  }
  // The first event that satisfies `p`, once it came.
  std::optional<EventoUi> esperarEvento(const std::function<bool(const EventoUi&)>& p) {
    std::optional<EventoUi> achado;
    // The predicate rescans all events on each wakeup and keeps the first match in arrival order;
    // the wait's result is ignored, so a timeout leaves achado empty.
    esperar([&] {
      for (const auto& e : eventos) {
        if (p(e)) {
          achado = e;
          return true;
        }
      }
      return false;
    });
    return achado;
  }
};

class ControleTeste final : public ControleJanela {
 public:
  ControleTeste(std::shared_ptr<Registro> r, std::function<void(Pintor&, JanelaAberta&)> pintura)
      : r_(std::move(r)), pintura_(std::move(pintura)) {}
  ~ControleTeste() override {
    const std::lock_guard<std::mutex> l(r_->mu);
    r_->controleDestruido = true;
    r_->cv.notify_all();
  }

  void aberta(JanelaAberta& janela) override {
    // pintar dereferences this pointer, so it relies on aberta having run before any paint.
    janela_ = &janela;
    const std::lock_guard<std::mutex> l(r_->mu);
    ++r_->aberturas;
    r_->thread = std::this_thread::get_id();
    r_->cv.notify_all();
  }
  void pintar(Pintor& p) override {
    if (pintura_) pintura_(p, *janela_);
    const std::lock_guard<std::mutex> l(r_->mu);
    ++r_->pinturas;
    r_->cv.notify_all();
  }
  void evento(const EventoUi& e) override {
    const std::lock_guard<std::mutex> l(r_->mu);
    r_->eventos.push_back(e);
    r_->cv.notify_all();
  }
  CursorUi cursor(PontoUi) override { return CursorUi::texto; }

 private:
  std::shared_ptr<Registro> r_;
  std::function<void(Pintor&, JanelaAberta&)> pintura_;
  JanelaAberta* janela_ = nullptr;
};

// A window of the UI opened with a recording controller.
struct Aberta {
  std::shared_ptr<Registro> r = std::make_shared<Registro>();
  std::shared_ptr<FioJanela> fio;

  Aberta(Ui& ui, const OpcoesJanela& o, std::function<void(Pintor&, JanelaAberta&)> pintura = {}) {
    // This copy of the shared pointer keeps the Registro alive for the exit callback even after
    // this Aberta is gone.
    auto reg = r;
    fio = ui.abrir(o, std::make_unique<ControleTeste>(r, std::move(pintura)), [reg] {
      const std::lock_guard<std::mutex> l(reg->mu);
      reg->saiu = true;
      reg->controleVivoNaSaida = !reg->controleDestruido;
      reg->cv.notify_all();
    });
  }
  ~Aberta() {
    fio->fechar();
    // The wait keeps the window's thread from writing into r after the test ends. Its result is
    // ignored, so a stuck window only delays teardown by kLimite.
    r->esperar([&] { return r->controleDestruido; });
  }

  // Runs f on the window's thread and waits for it.
  void noFio(std::function<void(JanelaAberta&)> f) {
    // feito lives on the heap because the posted task may still run after a timed-out wait has
    // left this function.
    auto feito = std::make_shared<bool>(false);
    auto reg = r;
    fio->postar([f = std::move(f), feito, reg](ControleJanela&, JanelaAberta& j) {
      f(j);
      const std::lock_guard<std::mutex> l(reg->mu);
      *feito = true;
      reg->cv.notify_all();
    });
    // A failing ASSERT here returns only from noFio; the test itself carries on.
    ASSERT_TRUE(r->esperar([&] { return *feito; }));
  }
  // A frame has been painted and the server has drawn it: the round trip of a property read on the
  // window's connection comes after the frame's requests.
  void esperarPintura() {
    ASSERT_TRUE(r->esperar([&] { return r->pinturas > 0; }));
    noFio([](JanelaAberta& j) { (void)j.minimizada(); });
  }
};

class UiX11Teste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servidor_ = new teste::Xvfb("1024x768x24"); }
  static void TearDownTestSuite() {
    delete servidor_;
    servidor_ = nullptr;
  }

  // x_ is the test's own client and ui_ connects separately, so windows are found and pixels read
  // as another client would see them.
  UiX11Teste() : x_(ConexaoX11::abrir(servidor_->display())), ui_(OrigemSessaoX11::soDisplay(servidor_->display())) {}
  ~UiX11Teste() override {
    // Removes what escreverRaiz may have written, so the next test on the shared server starts
    // with no work area and no Xft.dpi.
    XDeleteProperty(d(), raiz(), XInternAtom(d(), "RESOURCE_MANAGER", False));
    XDeleteProperty(d(), raiz(), XInternAtom(d(), "_NET_WORKAREA", False));
    XSync(d(), False);
  }

  Display* d() const { return x_->display(); }
  Window raiz() const { return DefaultRootWindow(d()); }

  std::uint32_t pixel(int x, int y) const {
    XSync(d(), False);
    PosseC<XImage, destruirImagem> i(XGetImage(d(), raiz(), x, y, 1, 1, AllPlanes, ZPixmap));
    // A failed read gives 0xDEAD, which no expected colour equals; the mask keeps the 24 colour
    // bits.
    return i ? static_cast<std::uint32_t>(XGetPixel(i.get(), 0, 0)) & 0xFFFFFF : 0xDEAD;
  }

  // The top-level window titled `titulo` (its _NET_WM_NAME), 0 if none.
  Window janelaComTitulo(Display* d, const std::string& titulo) const {
    Window r = 0;
    Window pai = 0;
    Window* filhas = nullptr;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &r, &pai, &filhas, &n);
    PosseC<Window, XFree> dono(filhas);
    for (unsigned i = 0; i < n; ++i) {
      auto p = lerPropriedadeX11(d, filhas[i], XInternAtom(d, "_NET_WM_NAME", False), 64);
      // itens is used as the byte length, and titles are compared as raw bytes, so a UTF-8 title
      // such as "Conversa ção" matches byte for byte.
      if (p && std::string(reinterpret_cast<const char*>(p->dados.get()), p->itens) == titulo) return filhas[i];
    }
    return 0;
  }

  // A plain window of one colour that records the button presses it gets.
  Window janelaColorida(int x, int y, int w, int h, unsigned long cor) {
    const Window j = XCreateSimpleWindow(d(), raiz(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0,
                                         cor);
    XSetWindowAttributes a{};
    // Unmanaged, so the window stays at the given place and size.
    a.override_redirect = True;
    XChangeWindowAttributes(d(), j, CWOverrideRedirect, &a);
    // ButtonPressMask lets esperarEventoX see a click that passes through an overlay.
    XSelectInput(d(), j, ButtonPressMask | ExposureMask);
    XMapRaised(d(), j);
    XSync(d(), False);
    return j;
  }

  // Waits, on this connection, for an event of `tipo` on `janela`.
  bool esperarEventoX(Window janela, int tipo) {
    const auto fim = std::chrono::steady_clock::now() + kLimite;
    for (;;) {
      XEvent e;
      // Queued events are checked first. poll then sleeps on the connection's socket until data
      // arrives or the time left runs out, and the next check reads what arrived.
      if (XCheckTypedWindowEvent(d(), janela, tipo, &e) != 0) return true;
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0) return false;
      pollfd p{ConnectionNumber(d()), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(resta.count()));
    }
  }

  void escreverRaiz(const char* nome, Atom tipo, int formato, const void* dados, int n) {
    XChangeProperty(d(), raiz(), XInternAtom(d(), nome, False), tipo, formato, PropModeReplace,
                    static_cast<const unsigned char*>(dados), n);
    XSync(d(), False);
  }

  // Sizes are in 96-DPI units and are scaled by the tests below. margemSemArea is the bottom gap
  // used when there is no _NET_WORKAREA, as SemAreaDeTrabalhoUsaATela checks.
  static OpcoesJanela chat(const std::string& titulo) {
    OpcoesJanela o;
    o.titulo = titulo;
    o.tamanho = {200, 150};
    o.minimo = {100, 80};
    o.margem = 16;
    o.margemSemArea = 60;
    return o;
  }

  static inline teste::Xvfb* servidor_ = nullptr;
  std::unique_ptr<ConexaoX11> x_;
  UiX11 ui_;
};

// At 144 DPI: 200×150 becomes 300×225, the margin 16 becomes 24; the work area ends 40 pixels
// above the screen's bottom.
TEST_F(UiX11Teste, JanelaNormalNoCantoDaAreaDeTrabalhoComTituloAcimaEPintada) {
  const std::string recursos = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  escreverRaiz("RESOURCE_MANAGER", XA_STRING, 8, recursos.data(), static_cast<int>(recursos.size()));
  // There are two desktops, each x, y, width, height = 0, 0, 1024, 728, so the area ends 40 pixels
  // above the 768-pixel screen.
  const long area[8] = {0, 0, 1024, 728, 0, 0, 1024, 728};
  escreverRaiz("_NET_WORKAREA", XA_CARDINAL, 32, area, 8);

  Aberta a(ui_, chat("Conversa ção"), [](Pintor& p, JanelaAberta& j) {
    p.retangulo({0, 0, j.tamanho().w, j.tamanho().h}, 0xFF12AB34);
  });
  a.esperarPintura();
  int dpi = 0;
  TamanhoUi tamanho;
  PontoUi origem;
  a.noFio([&](JanelaAberta& j) {
    dpi = j.dpi();
    tamanho = j.tamanho();
    origem = j.origem();
  });
  EXPECT_EQ(dpi, 144);
  EXPECT_EQ(tamanho, (TamanhoUi{300, 225}));

  const Window w = janelaComTitulo(d(), "Conversa ção");
  ASSERT_NE(w, 0U);
  XWindowAttributes at{};
  XGetWindowAttributes(d(), w, &at);
  // The window sits at the work area's right edge less the width and margin: 1024 - 300 - 24 =
  // 700, and likewise 728 - 225 - 24 = 479 below.
  EXPECT_EQ(at.x, 1024 - 300 - 24);
  EXPECT_EQ(at.y, 728 - 225 - 24);
  EXPECT_EQ(at.width, 300);
  EXPECT_EQ(at.height, 225);
  EXPECT_EQ(at.map_state, IsViewable);
  EXPECT_EQ(origem, (PontoUi{at.x, at.y}));

  XSizeHints h{};
  long dados = 0;
  ASSERT_NE(XGetWMNormalHints(d(), w, &h, &dados), 0);
  // The minimum 100×80 scaled by 144/96 gives 150×120.
  EXPECT_EQ(h.min_width, 150);
  EXPECT_EQ(h.min_height, 120);
  auto estado = lerPropriedadeX11(d(), w, XInternAtom(d(), "_NET_WM_STATE", False), 16, XA_ATOM);
  ASSERT_TRUE(estado);
  ASSERT_EQ(estado->itens, 1U);
  // Xlib returns 32-bit format data as longs, hence the cast through long.
  EXPECT_EQ(static_cast<Atom>(reinterpret_cast<const long*>(estado->dados.get())[0]),
            XInternAtom(d(), "_NET_WM_STATE_ABOVE", False));
  PosseC<XWMHints, XFree> dicas(XGetWMHints(d(), w));
  ASSERT_TRUE(dicas);
  // The input hint being set means the window accepts keyboard focus.
  EXPECT_TRUE(dicas->input);

  // Its colour on the screen, inside and at the corners, and not beside it.
  for (auto [x, y] : {std::pair{at.x + 150, at.y + 112}, {at.x, at.y}, {at.x + 299, at.y + 224}}) {
    EXPECT_EQ(pixel(x, y), 0x12AB34U) << x << "," << y;
  }
  // The pixels just left of and just above the window must differ from it, so the window is no
  // larger than expected.
  EXPECT_NE(pixel(at.x - 1, at.y + 100), 0x12AB34U);
  EXPECT_NE(pixel(at.x + 100, at.y - 1), 0x12AB34U);
}

// Without a work area: the screen's corner, with the larger bottom margin; no Xft.dpi: the screen's
// physical DPI.
TEST_F(UiX11Teste, SemAreaDeTrabalhoUsaATela) {
  Aberta a(ui_, chat("Sem área"));
  int dpi = 0;
  a.noFio([&](JanelaAberta& j) { dpi = j.dpi(); });
  const Window w = janelaComTitulo(d(), "Sem área");
  ASSERT_NE(w, 0U);
  XWindowAttributes at{};
  XGetWindowAttributes(d(), w, &at);
  // Xvfb's screen is 100 DPI by its size in millimetres.
  EXPECT_EQ(dpi, static_cast<int>(std::lround(1024 * 25.4 / DisplayWidthMM(d(), DefaultScreen(d())))));
  // Scaling rounds to nearest. At 100 DPI, (200·100+48)/96 = 208 and 16 becomes 17, so x =
  // 1024-208-17 = 799; 150 becomes 156 and 60 becomes 63, so y = 549.
  const auto s = [dpi](int n) { return (n * dpi + 48) / 96; };
  EXPECT_EQ(at.x, 1024 - s(200) - s(16));
  EXPECT_EQ(at.y, 768 - s(150) - s(60));
}

TEST_F(UiX11Teste, PostadosRodamNoFioEmOrdemEFecharTerminaComAoSair) {
  Aberta a(ui_, chat("Fio"));
  ASSERT_TRUE(a.r->esperar([&] { return a.r->aberturas == 1; }));
  auto ordem = std::make_shared<std::vector<int>>();
  auto threads = std::make_shared<std::vector<std::thread::id>>();
  // Posts from a third thread. The vectors are only touched on the window's thread, so they need
  // no lock.
  std::thread outra([&] {
    for (int i = 0; i < 200; ++i) {
      a.fio->postar([i, ordem, threads](ControleJanela&, JanelaAberta&) {
        ordem->push_back(i);
        threads->push_back(std::this_thread::get_id());
      });
    }
  });
  outra.join();
  // This empty task is posted after all 200, so once it returns every earlier post has run, given
  // posts run in order.
  a.noFio([](JanelaAberta&) {});
  ASSERT_EQ(ordem->size(), 200U);
  for (int i = 0; i < 200; ++i) EXPECT_EQ((*ordem)[static_cast<std::size_t>(i)], i);
  for (auto id : *threads) EXPECT_EQ(id, a.r->thread);

  a.fio->fechar();
  ASSERT_TRUE(a.r->esperar([&] { return a.r->controleDestruido; }));
  EXPECT_TRUE(a.r->saiu);
  // The exit callback ran while the controller still existed.
  EXPECT_TRUE(a.r->controleVivoNaSaida);
  XSync(d(), False);
  // Closing also removed the window from the server's tree.
  EXPECT_EQ(janelaComTitulo(d(), "Fio"), 0U);
}

TEST_F(UiX11Teste, SemDisplayAoSairRodaMesmoAssim) {
  // No server answers on ":98765", so the window never opens. The controller is still destroyed
  // and the exit callback still runs.
  UiX11 semDisplay(OrigemSessaoX11::soDisplay(":98765"));
  Aberta a(semDisplay, chat("Nenhuma"));
  ASSERT_TRUE(a.r->esperar([&] { return a.r->controleDestruido; }));
  EXPECT_TRUE(a.r->saiu);
  EXPECT_EQ(a.r->aberturas, 0);
}

// A red stroke over a blue window: only the stroke shows, and a click on it reaches the window.
TEST_F(UiX11Teste, SobreposicaoMostraSoOTracoEDeixaOCliquePassar) {
  const Window azul = janelaColorida(50, 100, 700, 500, 0x0000FF);
  OpcoesJanela o;
  o.tipo = TipoJanelaUi::sobreposicao;
  const std::vector<PontoUi> traco{{100, 300}, {400, 300}, {600, 400}};
  // The overlay covers the whole screen and paints only a 10-pixel stroke from (100,300) to
  // (400,300) to (600,400).
  Aberta a(ui_, o, [&](Pintor& p, JanelaAberta&) { p.polilinha(traco, 10, 0xFFFF0000); });
  a.esperarPintura();
  a.noFio([](JanelaAberta& j) {
    EXPECT_EQ(j.tamanho(), (TamanhoUi{1024, 768}));
    EXPECT_EQ(j.origem(), (PontoUi{0, 0}));
  });

  // (250,300) lies on the first segment and (500,350) on the middle of the second.
  EXPECT_EQ(pixel(250, 300), 0xFF0000U);
  EXPECT_EQ(pixel(500, 350), 0xFF0000U);
  EXPECT_EQ(pixel(250, 200), 0x0000FFU);
  // (250,320) is 20 pixels below the stroke, more than half its width, so the blue window shows
  // through.
  EXPECT_EQ(pixel(250, 320), 0x0000FFU);

  // Screen -1 means the pointer's current screen.
  XTestFakeMotionEvent(d(), -1, 250, 300, CurrentTime);
  XTestFakeButtonEvent(d(), 1, True, CurrentTime);
  XTestFakeButtonEvent(d(), 1, False, CurrentTime);
  XSync(d(), False);
  // The click lands on the blue window under the overlay.
  EXPECT_TRUE(esperarEventoX(azul, ButtonPress));
  // Drains the window thread, so any event it would have recorded is already in eventos before the
  // check for clicks.
  a.noFio([](JanelaAberta&) {});
  {
    const std::lock_guard<std::mutex> l(a.r->mu);
    for (const auto& e : a.r->eventos) EXPECT_NE(e.tipo, EventoUi::Tipo::botao);
  }
  XDestroyWindow(d(), azul);
}

TEST_F(UiX11Teste, TeclasDigitadasChegamComoTextoETeclas) {
  Aberta a(ui_, chat("Teclado"));
  ASSERT_TRUE(a.r->esperar([&] { return a.r->aberturas == 1; }));
  a.noFio([](JanelaAberta&) {});
  const Window w = janelaComTitulo(d(), "Teclado");
  ASSERT_NE(w, 0U);
  // Focus is given directly, and the keys below are sent only once the window reports it has
  // focus, so none go elsewhere.
  XSetInputFocus(d(), w, RevertToParent, CurrentTime);
  XSync(d(), False);
  ASSERT_TRUE(a.r->esperarEvento([](const EventoUi& e) { return e.tipo == EventoUi::Tipo::foco && e.ativo; }));

  // Keys are pressed in order and released in reverse, so a modifier is still held when the next
  // key goes down.
  const auto digitar = [&](std::vector<KeySym> teclas) {
    for (KeySym k : teclas) XTestFakeKeyEvent(d(), XKeysymToKeycode(d(), k), True, CurrentTime);
    for (auto it = teclas.rbegin(); it != teclas.rend(); ++it) {
      XTestFakeKeyEvent(d(), XKeysymToKeycode(d(), *it), False, CurrentTime);
    }
    XSync(d(), False);
  };
  digitar({XK_a});
  digitar({XK_Shift_L, XK_b});
  digitar({XK_Return});
  digitar({XK_Control_L, XK_v});
  digitar({XK_Left});
  // Left is the last key typed and events are kept in order, so once it is seen all earlier ones
  // have arrived.
  ASSERT_TRUE(a.r->esperarEvento([](const EventoUi& e) { return e.tecla == TeclaUi::esquerda; }));

  std::vector<std::string> vistos;
  {
    const std::lock_guard<std::mutex> l(a.r->mu);
    for (const auto& e : a.r->eventos) {
      if (e.tipo == EventoUi::Tipo::texto) vistos.push_back("texto " + e.texto);
      if (e.tipo == EventoUi::Tipo::tecla) {
        vistos.push_back("tecla " + std::to_string(static_cast<int>(e.tecla)) + (e.ctrl ? " ctrl " : " ") +
                         (e.letra != 0 ? std::string(1, e.letra) : ""));
      }
    }
  }
  // Plain a and Shift+b arrive only as text. Return and Left arrive as keys with no letter, and
  // Ctrl+v arrives as a letra key carrying 'v' instead of text.
  const std::vector<std::string> esperados{
      "texto a", "texto B", "tecla " + std::to_string(static_cast<int>(TeclaUi::enter)) + " ",
      "tecla " + std::to_string(static_cast<int>(TeclaUi::letra)) + " ctrl v",
      "tecla " + std::to_string(static_cast<int>(TeclaUi::esquerda)) + " "};
  EXPECT_EQ(vistos, esperados);
}

// Measures agree with themselves and with the painted text's ink.
TEST_F(UiX11Teste, MedidorConcordaComOTextoPintado) {
  const FonteUi f{20, 400};
  const std::string texto = "Agulha";
  Aberta a(ui_, chat("Texto"), [&](Pintor& p, JanelaAberta& j) {
    p.retangulo({0, 0, j.tamanho().w, j.tamanho().h}, 0xFFFFFFFF);
    p.texto({10, 10}, texto, f, 0xFF000000);
  });
  a.esperarPintura();
  int largura = 0;
  TamanhoUi medida;
  PontoUi o;
  a.noFio([&](JanelaAberta& j) {
    o = j.origem();
    Medidor& m = j.medidor();
    largura = m.largura(f, texto);
    medida = m.medir(f, texto);
    EXPECT_GT(largura, 0);
    EXPECT_EQ(m.largura(f, texto), largura);
    // A smaller size and a shorter string measure narrower; a heavier weight is at least as wide.
    EXPECT_LT(m.largura({10, 400}, texto), largura);
    EXPECT_LT(m.largura(f, "Agulh"), largura);
    EXPECT_GE(m.largura({20, 700}, texto), largura);
    // The height does not depend on the text, even when it is empty.
    EXPECT_EQ(m.medir(f, "").h, medida.h);
  });
  EXPECT_EQ(medida.w, largura);
  EXPECT_GT(medida.h, 20);  // 20 points at 96 DPI are 26 pixels

  // The ink's extent on the screen.
  PosseC<XImage, destruirImagem> i(XGetImage(d(), raiz(), o.x, o.y, 200, 100, AllPlanes, ZPixmap));
  ASSERT_TRUE(i);
  int esquerda = 200;
  int direita = -1;
  int topo = 100;
  int base = -1;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Black text on white: a blue channel under 0x80 counts as ink.
      if ((XGetPixel(i.get(), x, y) & 0xFF) < 0x80) {
        esquerda = std::min(esquerda, x);
        direita = std::max(direita, x);
        topo = std::min(topo, y);
        base = std::max(base, y);
      }
    }
  }
  ASSERT_GE(direita, 0) << "nada pintado";
  // Ink starts at the pen position x=10, allowing up to 3 pixels of side bearing.
  EXPECT_GE(esquerda, 10);
  EXPECT_LE(esquerda, 13);
  EXPECT_LE(direita, 10 + largura);
  // At least three quarters of the measured width must be inked, since the last glyph's advance
  // can reach past its ink.
  EXPECT_GE(direita, 10 + largura * 3 / 4);
  EXPECT_GE(topo, 10);
  EXPECT_LE(base, 10 + medida.h);
}

// The desktop moves to another display: the window is made again there, the controller stays.
TEST(UiX11Displays, AJanelaSegueODisplayDaMesa) {
  teste::Xvfb a("640x480x24");
  teste::Xvfb b("640x480x24");
  auto ativa = std::make_shared<std::string>(a.display());
  auto mu = std::make_shared<std::mutex>();
  OrigemSessaoX11 origem;
  origem.sessao = [ativa, mu] {
    const std::lock_guard<std::mutex> l(*mu);
    return std::optional<SessaoGrafica>(SessaoGrafica{*ativa, 0, {}, false});
  };
  // The directory is missing, so no process listing is read there.
  origem.raizProc = "/nao/existe";
  UiX11 ui(origem, 50ms);
  OpcoesJanela o;
  o.titulo = "Viajante";
  o.tamanho = {100, 100};
  Aberta j(ui, o);
  ASSERT_TRUE(j.r->esperar([&] { return j.r->aberturas == 1; }));
  const std::thread::id primeira = j.r->thread;
  {
    // The switch happens under the same mutex the sessao callback takes, because the UI calls that
    // callback from its own thread.
    const std::lock_guard<std::mutex> l(*mu);
    *ativa = b.display();
  }
  ASSERT_TRUE(j.r->esperar([&] { return j.r->aberturas == 2; }));
  // The second opening happens on the same thread with the same controller.
  EXPECT_EQ(j.r->thread, primeira);
  j.noFio([](JanelaAberta&) {});

  const auto mapeada = [](const std::string& display) {
    auto c = ConexaoX11::abrir(display);
    Display* d = c->display();
    Window r = 0;
    Window pai = 0;
    Window* filhas = nullptr;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &r, &pai, &filhas, &n);
    PosseC<Window, XFree> dono(filhas);
    for (unsigned i = 0; i < n; ++i) {
      auto p = lerPropriedadeX11(d, filhas[i], XInternAtom(d, "_NET_WM_NAME", False), 64);
      if (p && std::string(reinterpret_cast<const char*>(p->dados.get()), p->itens) == "Viajante") return true;
    }
    return false;
  };
  EXPECT_TRUE(mapeada(b.display()));
  // The window no longer exists on the display that was left.
  EXPECT_FALSE(mapeada(a.display()));
}

}  // namespace
}  // namespace quorva
