/*
 * Converts BGRX captures into I420 frames with libyuv, first halving a picture of twice the size
 * into a reused scratch buffer when needed.
 */
#include "screen/quadro_i420.h"

#include <libyuv/convert.h>
#include <libyuv/scale_argb.h>

namespace quorva {

std::size_t tamanhoI420(int w, int h) {
  // The chroma planes round up: 1366x768 gives 1049088 + 2*683*384 = 1573632 bytes, and 5x3 gives
  // 15 + 2*3*2 = 27 bytes.
  const auto cw = static_cast<std::size_t>((w + 1) / 2);
  const auto ch = static_cast<std::size_t>((h + 1) / 2);
  return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 2 * cw * ch;
}

bool ConversorI420::converter(const ImagemTela& imagem, int w, int h, std::span<std::uint8_t> destino) {
  if (w <= 0 || h <= 0 || destino.size() != tamanhoI420(w, h) || imagem.pixels == nullptr) return false;
  // Only two source sizes are accepted: exactly w x h, or exactly 2w x 2h, which is scaled down
  // without filtering.
  const bool metade = imagem.largura == 2 * w && imagem.altura == 2 * h;
  if (!metade && (imagem.largura != w || imagem.altura != h)) return false;
  // Each row must hold four bytes per pixel.
  if (imagem.passo < 4 * imagem.largura) return false;

  const std::uint8_t* origem = imagem.pixels;
  int passo = imagem.passo;
  if (metade) {
    // The scratch copy is tightly packed, so its pitch is exactly 4 * w.
    passo = 4 * w;
    metade_.resize(static_cast<std::size_t>(passo) * static_cast<std::size_t>(h));
    // libyuv's ARGB is B, G, R, A in memory: the layout of the capture.
    if (libyuv::ARGBScale(imagem.pixels, imagem.passo, imagem.largura, imagem.altura, metade_.data(), passo, w, h,
                          libyuv::kFilterNone) != 0) {
      return false;
    }
    origem = metade_.data();
  }
  const int cw = (w + 1) / 2;
  const int ch = (h + 1) / 2;
  std::uint8_t* y = destino.data();
  // The Y, U and V planes sit back to back in destino, in the layout that tamanhoI420 sizes.
  std::uint8_t* u = y + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::uint8_t* v = u + static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);
  return libyuv::ARGBToI420(origem, passo, y, w, u, cw, v, cw, w, h) == 0;
}

}  // namespace quorva
