/*
 * Implements an agent window on X11 in two forms. One is a normal window placed at the
 * bottom-right corner of the work area. The other is a whole-screen overlay that lets clicks
 * through and is raised again whenever covered. criar builds it through montar and then checks for
 * X errors with a synchronisation, so a failed creation returns null. Afterwards the owner calls
 * atender to drain the queue: events pass the input method filter, go to tratar and tecla, and
 * become EventoUi for controle_. Invalidation is gathered so pintar runs at most once per drain.
 * The last user-event timestamp kept by the handlers is what lerAreaTransferencia sends with its
 * request.
 */
#include "platform/linux/ui/janela_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/registro.h"
#include "platform/linux/ui/pintor_cairo.h"
#include "platform/linux/x11/leitor_selecao_x11.h"
#include "platform/linux/x11/propriedade_x11.h"
#include "platform/linux/x11/selecao_x11.h"
#include "platform/linux/x11/texto_latin1.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

// Pasting into a one-line field: more than this of the clipboard is never wanted.
constexpr std::size_t kMaximoColar = 64 * 1024;

// The Xft.dpi line of the resource string ("Xft.dpi:\t144"), if any.
std::optional<double> xftDpi(const char* recursos) {
  // A null resource string, meaning the server has no resources set, gives no value.
  if (recursos == nullptr) return std::nullopt;
  std::string_view r(recursos);
  constexpr std::string_view kChave = "Xft.dpi:";
  // Walks the string line by line. A missing final newline is clamped to the string's end, and
  // fim+1 then ends the loop.
  for (std::size_t inicio = 0; inicio < r.size();) {
    const std::size_t fim = std::min(r.find('\n', inicio), r.size());
    const auto linha = r.substr(inicio, fim - inicio);
    if (linha.starts_with(kChave)) {
      const std::string valor(linha.substr(kChave.size()));
      char* resto = nullptr;
      // strtod skips the tab after the key, so "Xft.dpi:\t144" gives 144. Text with no number, and
      // values of zero or less, are ignored.
      const double v = std::strtod(valor.c_str(), &resto);
      if (resto != valor.c_str() && v > 0) return v;
    }
    inicio = fim + 1;
  }
  return std::nullopt;
}

// Each keypad key maps to the same TeclaUi as its main-block twin.
TeclaUi teclaDe(KeySym k) {
  switch (k) {
    case XK_Return:
    case XK_KP_Enter: return TeclaUi::enter;
    case XK_Escape: return TeclaUi::escape;
    case XK_Tab:
    case XK_ISO_Left_Tab: return TeclaUi::tab;
    case XK_BackSpace: return TeclaUi::backspace;
    case XK_Delete:
    case XK_KP_Delete: return TeclaUi::apagar;
    case XK_Left:
    case XK_KP_Left: return TeclaUi::esquerda;
    case XK_Right:
    case XK_KP_Right: return TeclaUi::direita;
    case XK_Up:
    case XK_KP_Up: return TeclaUi::cima;
    case XK_Down:
    case XK_KP_Down: return TeclaUi::baixo;
    case XK_Home:
    case XK_KP_Home: return TeclaUi::inicio;
    case XK_End:
    case XK_KP_End: return TeclaUi::fim;
    case XK_Prior:
    case XK_KP_Prior: return TeclaUi::pageUp;
    case XK_Next:
    case XK_KP_Next: return TeclaUi::pageDown;
    default: return TeclaUi::outra;
  }
}

// Modifier keys, including AltGr's level-3 shift and Mode_switch, produce no key event when
// pressed alone.
bool modificador(KeySym k) { return IsModifierKey(k) || k == XK_ISO_Level3_Shift || k == XK_Mode_switch; }

// Button1 gives bit 1, Button2 bit 2 and Button3 bit 4, so left and right held together give 5.
unsigned botoesDe(unsigned estado) {
  return ((estado & Button1Mask) != 0 ? 1U : 0U) | ((estado & Button2Mask) != 0 ? 2U : 0U) |
         ((estado & Button3Mask) != 0 ? 4U : 0U);
}

// Text typed outside an input method: XLookupString gives Latin-1.
std::string textoSemIm(XKeyEvent& e, KeySym& k) {
  char buf[64] = {};
  const int n = XLookupString(&e, buf, sizeof buf, &k, nullptr);
  // A negative or zero count from XLookupString gives empty text.
  return latin1ParaUtf8(std::string_view(buf, n > 0 ? static_cast<std::size_t>(n) : 0), sizeof buf * 2);
}

}  // namespace

// Uses Xft.dpi when set, else the screen's physical size: 2560 pixels over 344 mm gives
// 2560*25.4/344 ≈ 189. If the width in millimetres is unknown, dpi stays 0, and the floor makes
// every result at least 96.
int dpiX11(Display* d) {
  double dpi = 0;
  if (auto x = xftDpi(XResourceManagerString(d))) {
    dpi = *x;
  } else {
    const int tela = DefaultScreen(d);
    const int mm = DisplayWidthMM(d, tela);
    if (mm > 0) dpi = DisplayWidth(d, tela) * 25.4 / mm;
  }
  return std::max(96, static_cast<int>(std::lround(dpi)));
}

// texto_ is built from dpi_, which holds only while dpi_ is declared before texto_, since members
// are initialized in declaration order.
JanelaX11::JanelaX11(std::shared_ptr<ConexaoX11> conexao, const OpcoesJanela& opcoes, ControleJanela& controle)
    : conexao_(std::move(conexao)),
      d_(conexao_->display()),
      opcoes_(opcoes),
      controle_(controle),
      tela_(DefaultScreen(d_)),
      raiz_(RootWindow(d_, tela_)),
      dpi_(dpiX11(d_)),
      texto_(dpi_) {}

// The input context is freed before its input method, and the buffer's pixmaps before the window.
// The final flush sends these requests on a connection that may be shared and outlive the window.
JanelaX11::~JanelaX11() {
  menu_.reset();
  leitor_.reset();
  ic_.reset();
  im_.reset();
  for (Cursor c : cursores_) {
    if (c != 0) XFreeCursor(d_, c);
  }
  buffer_.reset();
  if (janela_ != 0) XDestroyWindow(d_, janela_);
  if (mapaCores_ != 0) XFreeColormap(d_, mapaCores_);
  XFlush(d_);
}

std::unique_ptr<JanelaX11> JanelaX11::criar(std::shared_ptr<ConexaoX11> conexao, const OpcoesJanela& opcoes,
                                            ControleJanela& controle) {
  // A null or lost connection makes no window.
  if (!conexao || conexao->perdida()) return nullptr;
  std::unique_ptr<JanelaX11> j(new JanelaX11(std::move(conexao), opcoes, controle));
  // On failure the unique_ptr's destructor frees whatever montar had created.
  if (!j->montar()) return nullptr;
  return j;
}

Atom JanelaX11::atomo(const char* nome) const { return XInternAtom(d_, nome, False); }

bool JanelaX11::montar() {
  if (opcoes_.tipo == TipoJanelaUi::sobreposicao) {
    montarSobreposicao();
  } else {
    montarNormal();
  }
  // Creation errors arrive from the server asynchronously; the round trip here makes them visible
  // before the window is handed out.
  if (Erro e = conexao_->sincronizar()) {
    logar("janela", opcoes_.titulo, "não criada:", e->texto);
    return false;
  }
  return janela_ != 0;
}

void JanelaX11::montarNormal() {
  // Scales sizes given at 96 dpi, rounding to the nearest pixel: 10 at 120 dpi gives (1200+48)/96
  // = 13.
  const auto s = [this](int n) { return (n * dpi_ + 48) / 96; };
  tamanho_ = {std::max(1, s(opcoes_.tamanho.w)), std::max(1, s(opcoes_.tamanho.h))};

  // The bottom-right corner of the work area of the current desktop, else of the screen.
  int x = DisplayWidth(d_, tela_) - tamanho_.w - s(opcoes_.margem);
  int y = DisplayHeight(d_, tela_) - tamanho_.h - s(opcoes_.margemSemArea);
  long mesa = 0;
  // If the current desktop can't be read, desktop 0's work area is used.
  if (auto p = lerPropriedadeX11(d_, raiz_, atomo("_NET_CURRENT_DESKTOP"), 1, XA_CARDINAL); p && p->itens == 1) {
    mesa = reinterpret_cast<const long*>(p->dados.get())[0];
  }
  if (auto p = lerPropriedadeX11(d_, raiz_, atomo("_NET_WORKAREA"), 4 * 64, XA_CARDINAL);
      p && p->formato == 32 && p->itens >= 4) {
    const auto* v = reinterpret_cast<const long*>(p->dados.get());
    // _NET_WORKAREA holds four values per desktop. Desktop 3 with only 8 values needs 16, so the
    // first desktop's area is used.
    if (static_cast<unsigned long>(mesa) * 4 + 4 > p->itens) mesa = 0;
    const long* a = v + mesa * 4;
    // An area whose x plus width is 0 counts as no area, and the screen corner stays. For
    // {0,0,1920,1050}, x = 1920 − width − margin.
    if (a[0] + a[2] != 0) {
      x = static_cast<int>(a[0] + a[2]) - tamanho_.w - s(opcoes_.margem);
      y = static_cast<int>(a[1] + a[3]) - tamanho_.h - s(opcoes_.margem);
    }
  }

  XSetWindowAttributes a{};
  a.background_pixmap = None;  // painted whole on every Expose: no flash of a background first
  a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                 ButtonReleaseMask | PointerMotionMask | FocusChangeMask | PropertyChangeMask;
  janela_ = XCreateWindow(d_, raiz_, x, y, static_cast<unsigned>(tamanho_.w), static_cast<unsigned>(tamanho_.h), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &a);
  buffer_ = std::make_unique<BufferX11>(d_, DefaultVisual(d_, tela_), DefaultDepth(d_, tela_), false);

  // WM_NAME has type STRING, so it gets Latin-1; the _NET names below take the UTF-8 title
  // unchanged.
  const std::string latin1 = utf8ParaLatin1(opcoes_.titulo);
  XChangeProperty(d_, janela_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  const Atom utf8 = atomo("UTF8_STRING");
  for (const char* nome : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
    XChangeProperty(d_, janela_, atomo(nome), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(opcoes_.titulo.data()),
                    static_cast<int>(opcoes_.titulo.size()));
  }
  // XClassHint holds non-const char*, so the names live in writable local arrays.
  char nomeClasse[] = "quorva-agent";
  char classe[] = "QuorvaAgent";
  XClassHint ch{nomeClasse, classe};
  XSetClassHint(d_, janela_, &ch);

  // Placed where asked: the frame's bottom-right corner goes where the client's would be.
  PosseC<XSizeHints, XFree> tamanhos(XAllocSizeHints());
  tamanhos->flags = USPosition | PPosition | PSize | PMinSize | PWinGravity;
  tamanhos->x = x;
  tamanhos->y = y;
  tamanhos->width = tamanho_.w;
  tamanhos->height = tamanho_.h;
  tamanhos->min_width = std::max(1, s(opcoes_.minimo.w));
  tamanhos->min_height = std::max(1, s(opcoes_.minimo.h));
  tamanhos->win_gravity = SouthEastGravity;
  XSetWMNormalHints(d_, janela_, tamanhos.get());

  // Input: a click gives it the keyboard; user time 0: mapping it does not.
  PosseC<XWMHints, XFree> dicas(XAllocWMHints());
  dicas->flags = InputHint | StateHint;
  dicas->input = True;
  dicas->initial_state = NormalState;
  XSetWMHints(d_, janela_, dicas.get());
  const long zero = 0;
  XChangeProperty(d_, janela_, atomo("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&zero), 1);
  const long acima = static_cast<long>(atomo("_NET_WM_STATE_ABOVE"));
  XChangeProperty(d_, janela_, atomo("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&acima), 1);
  const long normal = static_cast<long>(atomo("_NET_WM_WINDOW_TYPE_NORMAL"));
  XChangeProperty(d_, janela_, atomo("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  const long pid = static_cast<long>(::getpid());
  XChangeProperty(d_, janela_, atomo("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // Motif hints: move, resize, minimise and close, no maximise.
  const long motif[5] = {1, 2 | 4 | 8 | 32, 0, 0, 0};
  const Atom aMotif = atomo("_MOTIF_WM_HINTS");
  XChangeProperty(d_, janela_, aMotif, aMotif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
  // With WM_DELETE_WINDOW listed, the window manager's close button sends a ClientMessage, which
  // tratar reports as fechar.
  apagarJanela_ = atomo("WM_DELETE_WINDOW");
  XSetWMProtocols(d_, janela_, &apagarJanela_, 1);

  // cursores_ is indexed by CursorUi values, which tratar also uses to pick the cursor.
  cursores_[static_cast<int>(CursorUi::seta)] = XCreateFontCursor(d_, XC_left_ptr);
  cursores_[static_cast<int>(CursorUi::mao)] = XCreateFontCursor(d_, XC_hand2);
  cursores_[static_cast<int>(CursorUi::texto)] = XCreateFontCursor(d_, XC_xterm);

  // Accented letters composed by an input method arrive as text.
  static std::once_flag modificadores;
  // The locale modifiers are process-wide; an empty string makes Xlib take them from XMODIFIERS,
  // and call_once keeps later windows from setting them again.
  std::call_once(modificadores, [] { XSetLocaleModifiers(""); });
  // Without an input method ic_ stays null, and tecla falls back to XLookupString.
  im_.reset(XOpenIM(d_, nullptr, nullptr, nullptr));
  if (im_) {
    ic_.reset(XCreateIC(im_.get(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, janela_,
                        XNFocusWindow, janela_, nullptr));
    if (ic_) {
      long mascara = 0;
      // Adds the events the input context needs to see to the window's mask.
      XGetICValues(ic_.get(), XNFilterEvents, &mascara, nullptr);
      XSelectInput(d_, janela_, a.event_mask | mascara);
    }
  }

  // The clipboard reader exists only when the selection atoms could be interned; otherwise
  // lerAreaTransferencia returns empty.
  if (atomosSelecao_.internar(d_)) leitor_ = std::make_unique<LeitorSelecaoX11>(d_, janela_, atomosSelecao_);
  // Mapped last, so the window manager finds every property and hint at map time.
  XMapWindow(d_, janela_);
}

void JanelaX11::montarSobreposicao() {
  // The root window is the bounding box of every monitor.
  tamanho_ = {DisplayWidth(d_, tela_), DisplayHeight(d_, tela_)};
  char nomeCm[32];
  // A compositing manager owns the _NET_WM_CM_S<screen> selection, for example _NET_WM_CM_S0 on
  // screen 0. A 32-bit TrueColor visual must also exist.
  std::snprintf(nomeCm, sizeof nomeCm, "_NET_WM_CM_S%d", tela_);
  XVisualInfo argb{};
  const bool compositor = XGetSelectionOwner(d_, atomo(nomeCm)) != None &&
                          XMatchVisualInfo(d_, tela_, 32, TrueColor, &argb) != 0;

  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixmap = None;
  // A visual other than the root's needs its own colormap and an explicit border pixel for
  // XCreateWindow to accept it.
  a.border_pixel = 0;
  a.event_mask = ExposureMask | StructureNotifyMask;
  unsigned long campos = CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWEventMask;
  Visual* visual = DefaultVisual(d_, tela_);
  int profundidade = DefaultDepth(d_, tela_);
  if (compositor) {
    // The compositing manager blends the window's alpha over what is below.
    visual = argb.visual;
    profundidade = 32;
    mapaCores_ = XCreateColormap(d_, raiz_, visual, AllocNone);
    a.colormap = mapaCores_;
    campos |= CWColormap;
  }
  // Without a compositor the alpha can't blend, so the painted pixels set the window's shape after
  // each paint.
  formaPintada_ = !compositor;
  janela_ = XCreateWindow(d_, raiz_, 0, 0, static_cast<unsigned>(tamanho_.w), static_cast<unsigned>(tamanho_.h), 0,
                          profundidade, InputOutput, visual, campos, &a);
  buffer_ = std::make_unique<BufferX11>(d_, visual, profundidade, true);

  // Clicks go through to the windows below.
  XShapeCombineRectangles(d_, janela_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  // Without a compositor nothing shows until painted strokes make the shape.
  if (formaPintada_) XShapeCombineRectangles(d_, janela_, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  PosseC<XWMHints, XFree> dicas(XAllocWMHints());
  dicas->flags = InputHint;
  // The overlay never takes the keyboard.
  dicas->input = False;
  XSetWMHints(d_, janela_, dicas.get());
  // Raised again when another window is mapped or raised over it.
  XSelectInput(d_, raiz_, SubstructureNotifyMask);
  XMapRaised(d_, janela_);
}

PontoUi JanelaX11::origem() const {
  // The overlay sits at the root's origin by construction.
  if (opcoes_.tipo == TipoJanelaUi::sobreposicao) return {0, 0};
  int x = 0;
  int y = 0;
  Window filha = 0;
  // A reparenting window manager makes the window's own x,y relative to its frame, so root
  // coordinates come from a translation.
  XTranslateCoordinates(d_, janela_, raiz_, 0, 0, &x, &y, &filha);
  return {x, y};
}

void JanelaX11::beep() {
  XBell(d_, 0);
  XFlush(d_);
}

bool JanelaX11::minimizada() const {
  // Minimised if WM_STATE says IconicState or _NET_WM_STATE lists _NET_WM_STATE_HIDDEN.
  const Atom wmState = atomo("WM_STATE");
  if (auto p = lerPropriedadeX11(d_, janela_, wmState, 2, wmState); p && p->formato == 32 && p->itens >= 1) {
    if (reinterpret_cast<const long*>(p->dados.get())[0] == IconicState) return true;
  }
  if (auto p = lerPropriedadeX11(d_, janela_, atomo("_NET_WM_STATE"), 64, XA_ATOM); p && p->formato == 32) {
    const Atom oculta = atomo("_NET_WM_STATE_HIDDEN");
    const auto* v = reinterpret_cast<const long*>(p->dados.get());
    for (unsigned long i = 0; i < p->itens; ++i) {
      if (static_cast<Atom>(v[i]) == oculta) return true;
    }
  }
  return false;
}

void JanelaX11::urgencia(bool ligada) {
  // Without existing hints nothing is done. Hints are rewritten only when the flag actually
  // changes.
  PosseC<XWMHints, XFree> dicas(XGetWMHints(d_, janela_));
  if (!dicas) return;
  const bool tinha = (dicas->flags & XUrgencyHint) != 0;
  if (tinha == ligada) return;
  if (ligada) {
    dicas->flags |= XUrgencyHint;
  } else {
    dicas->flags &= ~XUrgencyHint;
  }
  XSetWMHints(d_, janela_, dicas.get());
  XFlush(d_);
}

void JanelaX11::chamarAtencao() {
  // Cleared when it gets the focus; a focused window has the person's attention already.
  if (opcoes_.tipo == TipoJanelaUi::normal && !focada_) urgencia(true);
}

void JanelaX11::abrirMenu(PontoUi ponto, std::span<const ItemMenuUi> itens) {
  // Any open menu is closed first; the new one is positioned in root coordinates by adding the
  // window's origin.
  menu_.reset();
  const PontoUi o = origem();
  menu_ = std::make_unique<MenuX11>(d_, dpi_, texto_, PontoUi{o.x + ponto.x, o.y + ponto.y}, itens);
}

std::string JanelaX11::lerAreaTransferencia() {
  // With no reader or no clipboard owner, returns empty at once without waiting.
  if (!leitor_ || XGetSelectionOwner(d_, atomosSelecao_.clipboard) == None) return {};
  auto espera = std::make_shared<EsperaConversao>();
  // Sends the timestamp of the last user event, as the ICCCM asks for selection requests.
  leitor_->iniciar(atomosSelecao_.utf8, ultimoTempo_, kMaximoColar, espera);
  // Only the answer's events are taken from the queue here; the rest wait for the loop.
  const auto doLeitor = [](Display*, XEvent* e, XPointer p) -> Bool {
    const Window w = *reinterpret_cast<Window*>(p);
    return (e->type == SelectionNotify && e->xselection.requestor == w) ||
           (e->type == PropertyNotify && e->xproperty.window == w);
  };
  // Two deadlines apply: an overall one, and a silence one pushed back by each answer event.
  const auto fim = Relogio::now() + kEsperaTotalSelecao;
  auto silencio = Relogio::now() + kEsperaDonoSelecao;
  for (;;) {
    // Zero waits only check whether the conversion has finished or been refused.
    if (auto c = espera->aguardar(std::chrono::milliseconds(0), std::chrono::milliseconds(0))) {
      if (c->recusada) return {};
      return c->latin1 ? latin1ParaUtf8(c->bytes, kMaximoColar) : std::move(c->bytes);
    }
    const auto agora = Relogio::now();
    if (agora >= fim || agora >= silencio || conexao_->perdida()) break;
    XEvent e;
    // XCheckIfEvent removes only matching events, so every other event stays queued in order.
    if (XCheckIfEvent(d_, &e, doLeitor, reinterpret_cast<XPointer>(&janela_)) != 0) {
      silencio = Relogio::now() + kEsperaDonoSelecao;
      if (e.type == SelectionNotify) {
        leitor_->aoNotificar(e.xselection);
      } else {
        leitor_->aoMudarPropriedade(e.xproperty);
      }
      continue;
    }
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(fim, silencio) - agora);
    pollfd p{descritor(), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(resta.count()) + 1);
    // Reads whatever arrived into Xlib's queue so the next XCheckIfEvent can see it.
    XEventsQueued(d_, QueuedAfterReading);
  }
  // On timeout or a lost connection the wait is abandoned, and the result is empty.
  leitor_->abandonar(espera.get());
  return {};
}

void JanelaX11::atender() {
  while (!conexao_->perdida() && XPending(d_) > 0) {
    XEvent e;
    XNextEvent(d_, &e);
    // The input method receives every event first and swallows those it uses for composing.
    if (ic_ && XFilterEvent(&e, None) != 0) continue;
    tratar(e);
  }
  // Repaints once after the whole batch, so a burst of Expose and resize events costs one paint.
  if (invalida_ && !conexao_->perdida()) pintar();
  XFlush(d_);
}

void JanelaX11::pintar() {
  // Cleared first: if painting fails, nothing repaints until new damage arrives.
  invalida_ = false;
  auto cr = buffer_->comecar(tamanho_);
  if (!cr) return;
  {
    // The painter's scope ends before the context is released and the frame is copied.
    PintorCairo p(cr.get(), texto_);
    controle_.pintar(p);
  }
  cr.reset();
  buffer_->copiar(janela_);
  // Only the shaped overlay, with no compositor, updates its shape from the frame.
  if (formaPintada_) {
    if (const Pixmap m = buffer_->mascara(); m != 0) XShapeCombineMask(d_, janela_, ShapeBounding, 0, 0, m, ShapeSet);
  }
}

void JanelaX11::tratar(XEvent& e) {
  // Menu events go to the menu; once it returns a choice it is closed and the choice reported.
  if (menu_ && e.xany.window == menu_->janela()) {
    if (auto escolha = menu_->tratar(e)) {
      menu_.reset();
      EventoUi ev;
      ev.tipo = EventoUi::Tipo::menu;
      ev.escolha = *escolha;
      controle_.evento(ev);
    }
    return;
  }
  // Root events arrive only through the overlay's SubstructureNotify selection. The overlay is
  // raised when a managed window is mapped, or when another window is stacked directly on top of
  // it.
  if (e.xany.window == raiz_) {
    // Another window mapped or put directly over the overlay: the overlay goes back on top.
    if ((e.type == MapNotify && e.xmap.window != janela_ && !e.xmap.override_redirect) ||
        (e.type == ConfigureNotify && e.xconfigure.window != janela_ && e.xconfigure.above == janela_)) {
      XRaiseWindow(d_, janela_);
    }
    return;
  }
  if (e.xany.window != janela_) return;
  EventoUi ev;
  switch (e.type) {
    case Expose:
      // count 0 marks the last Expose of a series, so each series marks the window for repaint
      // once.
      if (e.xexpose.count == 0) invalida_ = true;
      return;
    case ConfigureNotify: {
      const TamanhoUi t{e.xconfigure.width, e.xconfigure.height};
      // ConfigureNotify also comes for moves; a move with the same size is ignored.
      if (t == tamanho_) return;
      tamanho_ = t;
      invalida_ = true;
      ev.tipo = EventoUi::Tipo::tamanho;
      ev.tamanho = t;
      break;
    }
    case ClientMessage:
      // Only WM_DELETE_WINDOW messages in 32-bit format close the window.
      if (e.xclient.format != 32 || static_cast<Atom>(e.xclient.data.l[0]) != apagarJanela_) return;
      ev.tipo = EventoUi::Tipo::fechar;
      break;
    case FocusIn:
    case FocusOut:
      // Focus changes caused by the pointer or by child windows are ignored; only real keyboard
      // focus changes count.
      if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) return;
      focada_ = e.type == FocusIn;
      if (ic_) focada_ ? XSetICFocus(ic_.get()) : XUnsetICFocus(ic_.get());
      if (focada_) urgencia(false);
      ev.tipo = EventoUi::Tipo::foco;
      ev.ativo = focada_;
      break;
    case ButtonPress:
    case ButtonRelease:
      // The timestamp is kept for clipboard requests.
      ultimoTempo_ = e.xbutton.time;
      ev.ponto = {e.xbutton.x, e.xbutton.y};
      ev.ctrl = (e.xbutton.state & ControlMask) != 0;
      ev.shift = (e.xbutton.state & ShiftMask) != 0;
      // Buttons 4 and 5 are wheel notches. Only the press counts, giving +120 or −120.
      if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
        if (e.type == ButtonRelease) return;
        ev.tipo = EventoUi::Tipo::roda;
        ev.delta = e.xbutton.button == Button4 ? 120 : -120;
        break;
      }
      // Other buttons above 3 are ignored.
      if (e.xbutton.button > Button3) return;
      ev.tipo = EventoUi::Tipo::botao;
      ev.botao = static_cast<int>(e.xbutton.button);
      ev.pressionado = e.type == ButtonPress;
      break;
    case MotionNotify: {
      ultimoTempo_ = e.xmotion.time;
      ev.tipo = EventoUi::Tipo::movimento;
      ev.ponto = {e.xmotion.x, e.xmotion.y};
      ev.botoes = botoesDe(e.xmotion.state);
      // The cursor is redefined only when the control asks for a different one.
      const CursorUi c = controle_.cursor(ev.ponto);
      if (c != cursorAtual_) {
        cursorAtual_ = c;
        XDefineCursor(d_, janela_, cursores_[static_cast<int>(c)]);
      }
      break;
    }
    case KeyPress:
      ultimoTempo_ = e.xkey.time;
      // Key presses go to tecla; releases fall to default and are dropped.
      tecla(e.xkey);
      return;
    default:
      return;
  }
  controle_.evento(ev);
}

void JanelaX11::tecla(XKeyEvent& e) {
  KeySym k = NoSymbol;
  std::string texto;
  if (ic_) {
    std::vector<char> buf(64);
    Status status = 0;
    int n = Xutf8LookupString(ic_.get(), &e, buf.data(), static_cast<int>(buf.size()), &k, &status);
    // On overflow, Xutf8LookupString returns the needed length, and the lookup is repeated with
    // that much room.
    if (status == XBufferOverflow) {
      buf.resize(static_cast<std::size_t>(n) + 1);
      n = Xutf8LookupString(ic_.get(), &e, buf.data(), static_cast<int>(buf.size()), &k, &status);
    }
    if (status == XLookupChars || status == XLookupBoth) texto.assign(buf.data(), static_cast<std::size_t>(n));
    // The keysym is valid only when the status says so.
    if (status != XLookupKeySym && status != XLookupBoth) k = NoSymbol;
  } else {
    texto = textoSemIm(e, k);
  }
  const bool ctrl = (e.state & ControlMask) != 0;
  EventoUi ev;
  ev.ctrl = ctrl;
  ev.shift = (e.state & ShiftMask) != 0;
  // Column 0 is the unshifted keysym, so Ctrl+Shift+V is still reported as letter 'v'. Ctrl+letter
  // is checked before any other case.
  const KeySym base = XLookupKeysym(&e, 0);
  const TeclaUi t = teclaDe(k != NoSymbol ? k : base);
  if (ctrl && base >= XK_a && base <= XK_z) {
    ev.tipo = EventoUi::Tipo::tecla;
    ev.tecla = TeclaUi::letra;
    ev.letra = static_cast<char>('a' + (base - XK_a));
  } else if (t != TeclaUi::outra) {
    ev.tipo = EventoUi::Tipo::tecla;
    ev.tecla = t;
  } else if (!texto.empty() && !ctrl && static_cast<unsigned char>(texto[0]) >= 0x20 && texto[0] != 0x7F) {
    ev.tipo = EventoUi::Tipo::texto;
    ev.texto = std::move(texto);
  } else if (k != NoSymbol && !modificador(k)) {
    ev.tipo = EventoUi::Tipo::tecla;
    ev.tecla = TeclaUi::outra;
  } else {
    return;
  }
  controle_.evento(ev);
}

}  // namespace quorva
