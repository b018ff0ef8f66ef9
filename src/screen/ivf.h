// The encoder's output stream: IVF, the little-endian container of the VP8 reference tools. A
// 32-byte file header ("DKIF", version, header length, codec, width, height, time base, frame
// count), then per frame a 12-byte header (4-byte size, 8-byte timestamp) and the frame's bytes.
// Only the frame sizes are used.
//
// Threads: one reader per stream, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/resultado.h"

namespace quorva {

// A frame larger than this ends the stream as damaged rather than being allocated: a 1920 × 1080
// VP8 key frame at the encoder's rates is well under 1 MiB, so only a broken stream reaches it.
inline constexpr std::size_t kMaiorQuadroIvf = 16 * 1024 * 1024;

class LeitorIvf {
 public:
  // Reads up to the span's size into it, waiting for at least one byte; 0 at the end of the stream.
  using Ler = std::function<Resultado<std::size_t>(std::span<std::uint8_t>)>;

  explicit LeitorIvf(Ler ler, std::size_t maiorQuadro = kMaiorQuadroIvf);

  // Reads the file header; a stream that ends inside it or lacks the signature is an error.
  Erro lerCabecalho();

  // The next frame, valid until the next call; empty at the end of the stream when it ends between
  // frames. A stream cut inside a frame header or a frame, or a frame above the limit, is an error.
  Resultado<std::optional<std::span<const std::uint8_t>>> proximo();

 private:
  // Fills `destino` whole; the count read before the stream ended (less than its size) otherwise.
  Resultado<std::size_t> lerExato(std::span<std::uint8_t> destino);

  Ler ler_;
  std::size_t maiorQuadro_;
  std::vector<std::uint8_t> quadro_;
};

}  // namespace quorva
