// Raw frames for the encoder: captured BGRX pictures converted to I420 (planar Y, then U, then V at
// half resolution, rows packed), the input format the encoder is told to expect.
//
// Threads: a converter belongs to one thread at a time (the frame intake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/captura.h"

namespace quorva {

// Bytes of one I420 frame of w × h; an odd side's chroma takes the rounded-up half, as the
// encoder's raw-video reader expects.
std::size_t tamanhoI420(int w, int h);

class ConversorI420 {
 public:
  // Writes `imagem` into `destino` (tamanhoI420(w, h) bytes) as an I420 frame of w × h. The image
  // is w × h, or 2w × 2h: then every other pixel of every other row is taken first (nearest
  // neighbour, no filtering). False, with nothing written, for any other size or buffer.
  bool converter(const ImagemTela& imagem, int w, int h, std::span<std::uint8_t> destino);

 private:
  std::vector<std::uint8_t> metade_;  // the halved picture, reused from frame to frame
};

}  // namespace quorva
