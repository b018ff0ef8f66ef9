/*
 * Encodes BGRX pictures to JPEG with a TurboJPEG compressor and one output buffer kept in a heap
 * Estado. codificar grows the buffer only when a picture needs more than its current capacity, and
 * it compresses at 4:2:0 with TJFLAG_NOREALLOC so the library writes only into that buffer.
 */
#include "screen/jpeg.h"

#include <turbojpeg.h>

#include "base/posse.h"

namespace quorva {

struct CodificadorJpeg::Estado {
  PosseC<void, tjDestroy> compressor{tjInitCompress()};
  PosseC<unsigned char, tjFree> saida;
  unsigned long capacidade = 0;  // of saida
};

CodificadorJpeg::CodificadorJpeg() : e_(std::make_unique<Estado>()) {}
CodificadorJpeg::~CodificadorJpeg() = default;

Resultado<std::span<const std::uint8_t>> CodificadorJpeg::codificar(const ImagemTela& imagem, int qualidade) {
  // If tjInitCompress failed when Estado was built, the compressor is null and every call fails
  // here.
  if (!e_->compressor) return Falha{"tjInitCompress falhou"};
  // Sized for the worst case once per picture size, so the library never reallocates behind us.
  const unsigned long necessario = tjBufSize(imagem.largura, imagem.altura, TJSAMP_420);
  // tjBufSize reports invalid dimensions as (unsigned long)-1.
  if (necessario == static_cast<unsigned long>(-1)) return Falha{"tamanho de imagem inválido para JPEG"};
  if (necessario > e_->capacidade) {
    e_->saida.reset(tjAlloc(static_cast<int>(necessario)));
    // A failed allocation sets the capacity to zero, so the next call tries again instead of
    // trusting a buffer that is gone.
    e_->capacidade = e_->saida ? necessario : 0;
    if (!e_->saida) return Falha{"sem memória para o JPEG"};
  }
  unsigned char* destino = e_->saida.get();
  unsigned long tamanho = e_->capacidade;
  if (tjCompress2(e_->compressor.get(), imagem.pixels, imagem.largura, imagem.passo, imagem.altura, TJPF_BGRX,
                  &destino, &tamanho, TJSAMP_420, qualidade, TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0) {
    return Falha{tjGetErrorStr2(e_->compressor.get())};
  }
  // The span points into the reused buffer, so the next codificar overwrites it.
  return std::span<const std::uint8_t>(destino, tamanho);
}

}  // namespace quorva
