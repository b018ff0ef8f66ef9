// The context menu of a window: a small override-redirect window that holds the pointer and the
// keyboard while open, so that a click anywhere else or Escape closes it.
//
// Threads: the window's thread.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <span>
#include <vector>

#include "platform/linux/ui/buffer_x11.h"
#include "platform/linux/ui/texto_pango.h"
#include "platform/ui.h"

namespace quorva {

class MenuX11 {
 public:
  // Opens at `raiz` (root coordinates), kept inside the screen.
  MenuX11(Display* d, int dpi, TextoPango& texto, PontoUi raiz, std::span<const ItemMenuUi> itens);
  ~MenuX11();
  MenuX11(const MenuX11&) = delete;
  MenuX11& operator=(const MenuX11&) = delete;

  Window janela() const { return janela_; }
  // An event of the menu's window (all pointer and key events come there while it is open): the
  // choice once made (0: none).
  std::optional<int> tratar(XEvent& e);

 private:
  int itemEm(int x, int y) const;  // index, or -1
  void pintar();

  Display* const d_;
  TextoPango& texto_;
  std::vector<ItemMenuUi> itens_;
  FonteUi fonte_{9, 400};
  int alturaItem_ = 0;
  int margem_ = 0;
  TamanhoUi tamanho_;
  Window janela_ = 0;
  BufferX11 buffer_;
  int destacado_ = -1;
  // A button release chooses only after a press or a move inside the menu: the release of the click
  // that opened it does not.
  bool armado_ = false;
};

}  // namespace quorva
