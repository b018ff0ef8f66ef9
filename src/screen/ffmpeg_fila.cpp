/*
 * Moves three preallocated buffers by index between a free list, a FIFO of at most two, and the
 * single reserved and being-written slots, where kBuffers means none. Each index sits in one place
 * at a time, so the buffers are never reallocated. The condition variable wakes the consumer when
 * a frame is published or the queue closes.
 */
#include "screen/ffmpeg_fila.h"

namespace quorva {

FilaQuadros::FilaQuadros(std::size_t bytesPorQuadro) {
  for (std::size_t i = 0; i < kBuffers; ++i) {
    buffers_[i].resize(bytesPorQuadro);
    livres_[nLivres_++] = i;
  }
}

std::span<std::uint8_t> FilaQuadros::reservar() {
  std::lock_guard lk(mu_);
  // A second reservar before publicar or desistir gets nothing, which keeps at most one buffer in
  // the producer's hands.
  if (fechada_ || nFila_ == kCapacidade || reservado_ != kBuffers || nLivres_ == 0) return {};
  reservado_ = livres_[--nLivres_];
  return buffers_[reservado_];
}

void FilaQuadros::publicar() {
  {
    std::lock_guard lk(mu_);
    if (reservado_ == kBuffers) return;
    // After close, a published frame goes back to the free list instead of the queue, because
    // proximo will no longer hand frames out.
    if (fechada_) {
      livres_[nLivres_++] = reservado_;
    } else {
      fila_[nFila_++] = reservado_;
    }
    reservado_ = kBuffers;
  }
  temQuadro_.notify_one();
}

void FilaQuadros::desistir() {
  std::lock_guard lk(mu_);
  if (reservado_ == kBuffers) return;
  livres_[nLivres_++] = reservado_;
  reservado_ = kBuffers;
}

std::span<const std::uint8_t> FilaQuadros::proximo() {
  std::unique_lock lk(mu_);
  temQuadro_.wait(lk, [&] { return fechada_ || nFila_ > 0; });
  // A consumer that has not yet called liberar gets nothing, so only one buffer is ever being
  // written.
  if (fechada_ || escrevendo_ != kBuffers) return {};
  escrevendo_ = fila_[0];
  // With a capacity of two, this shift moves at most one index.
  for (std::size_t i = 1; i < nFila_; ++i) fila_[i - 1] = fila_[i];
  --nFila_;
  return buffers_[escrevendo_];
}

void FilaQuadros::liberar() {
  std::lock_guard lk(mu_);
  if (escrevendo_ == kBuffers) return;
  livres_[nLivres_++] = escrevendo_;
  escrevendo_ = kBuffers;
}

void FilaQuadros::fechar() {
  {
    std::lock_guard lk(mu_);
    fechada_ = true;
  }
  temQuadro_.notify_all();
}

}  // namespace quorva
