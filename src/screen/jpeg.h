// Baseline JPEG encoding of captured pictures (libjpeg-turbo). One encoder per capture task: its
// compressor and output buffer are reused from frame to frame. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/resultado.h"
#include "platform/captura.h"

namespace quorva {

class CodificadorJpeg {
 public:
  CodificadorJpeg();
  ~CodificadorJpeg();
  CodificadorJpeg(const CodificadorJpeg&) = delete;
  CodificadorJpeg& operator=(const CodificadorJpeg&) = delete;

  // Encodes the BGRX picture, rows read with its pitch, at quality 1 to 100 (4:2:0). The bytes stay
  // valid until the next call.
  Resultado<std::span<const std::uint8_t>> codificar(const ImagemTela& imagem, int qualidade);

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace quorva
