/*
 * Keeps one window's frame as a cairo image surface in client memory. copiar sends it to a server
 * pixmap with XPutImage and then to the window with XCopyArea. mascara turns the frame's alpha
 * into a depth-1 pixmap. comecar must come first: it makes the surface and, when the size changes,
 * drops both pixmaps so the next copiar and mascara make them again at the new size. mascara
 * returns nothing until copiar has made the pixmap. The GCs outlive size changes and are freed
 * only by the destructor.
 */
#include "platform/linux/ui/buffer_x11.h"

#include <X11/Xutil.h>

namespace quorva {
namespace {

// An XImage over memory it does not own: XDestroyImage would free the pixels otherwise.
void soltarImagem(XImage* i) {
  // Clearing data first stops XDestroyImage from freeing memory that belongs to the cairo surface
  // or to bits_.
  i->data = nullptr;
  XDestroyImage(i);
}
using ImagemEmprestada = PosseC<XImage, soltarImagem>;

// cairo's pixels are 32-bit words in the machine's order; the server converts from LSBFirst.
ImagemEmprestada imagem(Display* d, Visual* v, int profundidade, void* dados, int w, int h, int stride) {
  // Rows are padded to 32 bits and spaced by cairo's stride, so the image reads the surface's
  // memory in place.
  ImagemEmprestada i(XCreateImage(d, v, static_cast<unsigned>(profundidade), ZPixmap, 0, static_cast<char*>(dados),
                                  static_cast<unsigned>(w), static_cast<unsigned>(h), 32, stride));
  if (!i) return i;
  i->byte_order = LSBFirst;
  i->bitmap_bit_order = LSBFirst;
  return i;
}

}  // namespace

BufferX11::BufferX11(Display* d, Visual* visual, int profundidade, bool alfa)
    : d_(d), visual_(visual), profundidade_(profundidade), alfa_(alfa) {}

BufferX11::~BufferX11() {
  if (gcBitmap_ != nullptr) XFreeGC(d_, gcBitmap_);
  if (bitmap_ != 0) XFreePixmap(d_, bitmap_);
  if (gc_ != nullptr) XFreeGC(d_, gc_);
  if (pixmap_ != 0) XFreePixmap(d_, pixmap_);
}

PosseC<cairo_t, cairo_destroy> BufferX11::comecar(TamanhoUi tamanho) {
  // Zero or negative sizes return null and leave the current surface and pixmaps untouched.
  if (tamanho.w <= 0 || tamanho.h <= 0) return nullptr;
  if (!superficie_ || tamanho != tamanho_) {
    superficie_.reset(cairo_image_surface_create(alfa_ ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, tamanho.w,
                                                 tamanho.h));
    // On failure the surface is dropped, so copiar and mascara do nothing until a later comecar
    // succeeds.
    if (cairo_surface_status(superficie_.get()) != CAIRO_STATUS_SUCCESS) {
      superficie_.reset();
      return nullptr;
    }
    // The old pixmaps have the old size; zeroing them makes copiar and mascara create new ones at
    // tamanho_.
    if (pixmap_ != 0) XFreePixmap(d_, pixmap_);
    if (bitmap_ != 0) XFreePixmap(d_, bitmap_);
    pixmap_ = 0;
    bitmap_ = 0;
    tamanho_ = tamanho;
  }
  PosseC<cairo_t, cairo_destroy> cr(cairo_create(superficie_.get()));
  // CLEAR sets every pixel to zero, which is transparent in ARGB32 and black in RGB24; OVER is
  // then restored for ordinary painting.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr.get());
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
  return cr;
}

void BufferX11::copiar(Window janela) {
  if (!superficie_) return;
  // Makes cairo finish any pending drawing in memory before the server reads it.
  cairo_surface_flush(superficie_.get());
  const auto w = static_cast<unsigned>(tamanho_.w);
  const auto h = static_cast<unsigned>(tamanho_.h);
  if (pixmap_ == 0) {
    pixmap_ = XCreatePixmap(d_, janela, w, h, static_cast<unsigned>(profundidade_));
    if (gc_ == nullptr) gc_ = XCreateGC(d_, pixmap_, 0, nullptr);
  }
  auto i = imagem(d_, visual_, profundidade_, cairo_image_surface_get_data(superficie_.get()), tamanho_.w, tamanho_.h,
                  cairo_image_surface_get_stride(superficie_.get()));
  if (!i) return;
  XPutImage(d_, pixmap_, gc_, i.get(), 0, 0, 0, 0, w, h);
  XCopyArea(d_, pixmap_, janela, gc_, 0, 0, w, h, 0, 0);
}

Pixmap BufferX11::mascara() {
  if (!superficie_ || pixmap_ == 0) return 0;
  const int w = tamanho_.w;
  const int h = tamanho_.h;
  // One bit per pixel, with rows rounded up to whole 32-bit words: a width of 40 gives (40+31)/32
  // = 2 words, and the last 24 bits stay zero.
  const int palavras = (w + 31) / 32;
  bits_.assign(static_cast<std::size_t>(palavras) * static_cast<std::size_t>(h), 0);
  const auto* dados = cairo_image_surface_get_data(superficie_.get());
  const int stride = cairo_image_surface_get_stride(superficie_.get());
  for (int y = 0; y < h; ++y) {
    const auto* linha = reinterpret_cast<const std::uint32_t*>(dados + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint32_t* saida = &bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(palavras)];
    for (int x = 0; x < w; ++x) {
      // The top byte is alpha; 0x80 or more sets the bit. Pixel x goes to bit x%32 of word x/32,
      // so x=33 sets bit 1 of word 1; LSBFirst bit order makes that bit the pixel.
      if ((linha[x] >> 24) >= 0x80) saida[x / 32] |= 1U << (x % 32);
    }
  }
  if (bitmap_ == 0) {
    // A depth-1 pixmap on the same screen as pixmap_, made once per size.
    bitmap_ = XCreatePixmap(d_, pixmap_, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
    if (gcBitmap_ == nullptr) gcBitmap_ = XCreateGC(d_, bitmap_, 0, nullptr);
  }
  // Depth 1 needs no visual; each row is palavras*4 bytes.
  auto i = imagem(d_, nullptr, 1, bits_.data(), w, h, palavras * 4);
  if (!i) return 0;
  // Matches the 32-bit words in which bits_ was filled.
  i->bitmap_unit = 32;
  XPutImage(d_, bitmap_, gcBitmap_, i.get(), 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  return bitmap_;
}

}  // namespace quorva
