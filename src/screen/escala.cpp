#include "screen/escala.h"

#include <libyuv/scale_argb.h>

namespace quorva {

ImagemTela Escala::reduzir(const ImagemTela& imagem, int largura) {
  if (imagem.largura <= largura || imagem.largura <= 0) return imagem;
  const int altura = static_cast<int>(static_cast<std::int64_t>(largura) * imagem.altura / imagem.largura);
  ImagemTela saida{nullptr, largura, altura, largura * 4};
  buffer_.resize(static_cast<std::size_t>(saida.passo) * static_cast<std::size_t>(altura));
  // libyuv's ARGB is B, G, R, A in memory: the layout of the capture.
  libyuv::ARGBScale(imagem.pixels, imagem.passo, imagem.largura, imagem.altura, buffer_.data(), saida.passo,
                    largura, altura, libyuv::kFilterBilinear);
  saida.pixels = buffer_.data();
  return saida;
}

}  // namespace quorva
