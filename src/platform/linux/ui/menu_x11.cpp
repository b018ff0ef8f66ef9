/*
 * Shows a context menu as an override-redirect window sized to its entries at the window's DPI and
 * painted through BufferX11 with PintorCairo. It holds the pointer and keyboard grabs from
 * construction until destruction. The owner feeds every event of the menu's window to tratar(),
 * which moves the highlight and repaints only when the highlight changes. tratar() returns an
 * entry's id once a choice is made, or 0 when the menu is dismissed. Destroying the menu releases
 * the grabs and the window.
 */
#include "platform/linux/ui/menu_x11.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/linux/ui/pintor_cairo.h"

namespace quorva {
namespace {

constexpr CorArgb kFundo = 0xFFFFFFFF;
constexpr CorArgb kBorda = 0xFFB0B6C0;
constexpr CorArgb kDestaque = 0xFFD8E6F8;
constexpr CorArgb kTexto = 0xFF202124;
constexpr CorArgb kDesabilitado = 0xFFA0A4AC;

// Scales a size given for 96 DPI to `dpi`, rounded to the nearest pixel: 24 at 144 DPI gives (3456
// + 48) / 96 = 36.
int escala(int n, int dpi) { return (n * dpi + 48) / 96; }

}  // namespace

MenuX11::MenuX11(Display* d, int dpi, TextoPango& texto, PontoUi raiz, std::span<const ItemMenuUi> itens)
    : d_(d),
      texto_(texto),
      itens_(itens.begin(), itens.end()),
      buffer_(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), false) {
  alturaItem_ = escala(24, dpi);
  margem_ = escala(12, dpi);
  int largura = escala(120, dpi);
  // The width is the widest title plus a margin on each side, and never less than 120 pixels
  // scaled.
  for (const auto& i : itens_) largura = std::max(largura, texto_.largura(fonte_, i.titulo) + 2 * margem_);
  // The height is one row per entry plus two for the one-pixel border at the top and bottom.
  tamanho_ = {largura, std::max<int>(1, static_cast<int>(itens_.size()) * alturaItem_ + 2)};
  const int tela = DefaultScreen(d);
  // Clamped so the menu stays on screen: at x 1900 on a 1920-wide screen, a 150-wide menu opens at
  // 1770. A menu wider than the screen starts at 0.
  const int x = std::max(0, std::min(raiz.x, DisplayWidth(d, tela) - tamanho_.w));
  const int y = std::max(0, std::min(raiz.y, DisplayHeight(d, tela) - tamanho_.h));

  XSetWindowAttributes a{};
  // Override-redirect keeps the window manager from framing or placing the menu. With no
  // background pixmap, the server does not clear exposed areas before pintar runs.
  a.override_redirect = True;
  a.background_pixmap = None;
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  janela_ = XCreateWindow(d, RootWindow(d, tela), x, y, static_cast<unsigned>(tamanho_.w),
                          static_cast<unsigned>(tamanho_.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
  XMapRaised(d, janela_);
  pintar();
  // Mapped first: only a viewable window can take the grabs.
  XGrabPointer(d, janela_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
               GrabModeAsync, None, None, CurrentTime);
  XGrabKeyboard(d, janela_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

MenuX11::~MenuX11() {
  XUngrabPointer(d_, CurrentTime);
  XUngrabKeyboard(d_, CurrentTime);
  XDestroyWindow(d_, janela_);
  XFlush(d_);
}

// Rows start below the top border at y 1, so with 24-pixel rows y 25 falls in row 1. Points left
// or right of the window, on the top border or below the last row give -1.
int MenuX11::itemEm(int x, int y) const {
  if (x < 0 || x >= tamanho_.w || y < 1) return -1;
  const int i = (y - 1) / alturaItem_;
  return i < static_cast<int>(itens_.size()) ? i : -1;
}

void MenuX11::pintar() {
  // When comecar gives no context, the frame is skipped.
  auto cr = buffer_.comecar(tamanho_);
  if (!cr) return;
  PintorCairo p(cr.get(), texto_);
  p.retangulo({0, 0, tamanho_.w, tamanho_.h}, kBorda);
  p.retangulo({1, 1, tamanho_.w - 2, tamanho_.h - 2}, kFundo);
  for (int i = 0; i < static_cast<int>(itens_.size()); ++i) {
    const auto& item = itens_[static_cast<std::size_t>(i)];
    const int topo = 1 + i * alturaItem_;
    // A disabled entry is never drawn highlighted, even when pointer motion has set destacado_ to
    // it.
    if (i == destacado_ && item.habilitado) p.retangulo({1, topo, tamanho_.w - 2, alturaItem_}, kDestaque);
    const auto medida = texto_.medir(fonte_, item.titulo);
    // The title is centred vertically in its row.
    p.texto({margem_, topo + (alturaItem_ - medida.h) / 2}, item.titulo, fonte_,
            item.habilitado ? kTexto : kDesabilitado);
  }
  // The cairo context is released before the buffer is copied to the window.
  cr.reset();
  buffer_.copiar(janela_);
}

std::optional<int> MenuX11::tratar(XEvent& e) {
  const auto destacar = [&](int i) {
    if (i == destacado_) return;
    destacado_ = i;
    pintar();
  };
  switch (e.type) {
    case Expose:
      // A count of 0 marks the last Expose of a series, so a series of exposures repaints once.
      if (e.xexpose.count == 0) pintar();
      break;
    case MotionNotify:
      // Any motion arms the menu, so the release that ends the opening click chooses an entry only
      // after the pointer has moved.
      armado_ = true;
      destacar(itemEm(e.xmotion.x, e.xmotion.y));
      break;
    case ButtonPress:
      // With the pointer grabbed, a press outside the menu's area still arrives here, and it
      // dismisses the menu with 0.
      if (e.xbutton.x < 0 || e.xbutton.y < 0 || e.xbutton.x >= tamanho_.w || e.xbutton.y >= tamanho_.h) return 0;
      armado_ = true;
      break;
    case ButtonRelease: {
      if (!armado_) break;
      const int i = itemEm(e.xbutton.x, e.xbutton.y);
      // A release over a disabled entry or off the rows keeps the menu open.
      if (i >= 0 && itens_[static_cast<std::size_t>(i)].habilitado) return itens_[static_cast<std::size_t>(i)].id;
      break;
    }
    case KeyPress: {
      // Index 0 gives the unshifted keysym, so modifiers do not change what the key means.
      const KeySym k = XLookupKeysym(&e.xkey, 0);
      const int n = static_cast<int>(itens_.size());
      if (k == XK_Escape) return 0;
      if ((k == XK_Return || k == XK_KP_Enter) && destacado_ >= 0 && itens_[static_cast<std::size_t>(destacado_)].habilitado) {
        return itens_[static_cast<std::size_t>(destacado_)].id;
      }
      if (n > 0 && (k == XK_Down || k == XK_Up)) {
        // The next enabled entry that way, wrapping round.
        const int passo = k == XK_Down ? 1 : n - 1;
        // With nothing highlighted, starting at the far end makes the first step land on entry 0
        // going down or on entry n - 1 going up. If no entry is enabled, all n are tried and the
        // highlight stays.
        int i = destacado_ < 0 ? (k == XK_Down ? n - 1 : 0) : destacado_;
        for (int t = 0; t < n; ++t) {
          i = (i + passo) % n;
          if (itens_[static_cast<std::size_t>(i)].habilitado) {
            destacar(i);
            break;
          }
        }
      }
      break;
    }
    default:
      break;
  }
  // Every other event leaves the menu open.
  return std::nullopt;
}

}  // namespace quorva
