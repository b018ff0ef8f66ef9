// The off-screen frame of one window: cairo paints into client memory, and the finished frame goes
// to the server in one XPutImage into a pixmap and from there to the window in one XCopyArea, so
// that nobody sees a frame half painted.
//
// Threads: the window's thread.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "base/posse.h"
#include "platform/ui.h"

namespace quorva {

class BufferX11 {
 public:
  // alfa: the visual is 32-bit ARGB (premultiplied, as cairo paints); else 24-bit RGB.
  BufferX11(Display* d, Visual* visual, int profundidade, bool alfa);
  ~BufferX11();
  BufferX11(const BufferX11&) = delete;
  BufferX11& operator=(const BufferX11&) = delete;

  // A cairo context on a frame of `tamanho`, cleared to transparent (alfa) or black; null when
  // the size is empty or memory ran out. The frame stays until the next call.
  PosseC<cairo_t, cairo_destroy> comecar(TamanhoUi tamanho);
  // Sends the frame painted since comecar() to `janela`.
  void copiar(Window janela);
  // The frame's pixels whose alpha is at least half, as a depth-1 pixmap for XShapeCombineMask;
  // None when there is no frame. The pixmap stays the buffer's.
  Pixmap mascara();

 private:
  Display* const d_;
  Visual* const visual_;
  const int profundidade_;
  const bool alfa_;
  TamanhoUi tamanho_;
  PosseC<cairo_surface_t, cairo_surface_destroy> superficie_;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  Pixmap bitmap_ = 0;
  GC gcBitmap_ = nullptr;
  std::vector<std::uint32_t> bits_;
};

}  // namespace quorva
