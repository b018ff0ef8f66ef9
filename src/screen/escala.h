// Scaling of captured pictures down to a level's width (libyuv, bilinear). One per capture task:
// the output buffer is reused from frame to frame. One thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/captura.h"

namespace quorva {

class Escala {
 public:
  // The picture at `largura` wide and largura × altura / picture width high (integer division),
  // BGRX; valid until the next call. A picture not wider than `largura` is returned as it is.
  ImagemTela reduzir(const ImagemTela& imagem, int largura);

 private:
  std::vector<std::uint8_t> buffer_;
};

}  // namespace quorva
