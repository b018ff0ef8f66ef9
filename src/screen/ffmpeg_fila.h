// The raw frames waiting for the encoder: at most two queued, in buffers allocated once and reused,
// so that a frame costs a conversion and no allocation.
//
// Threads: one producer (reservar, publicar, desistir) and one consumer (proximo, liberar); fechar
// from any thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace quorva {

class FilaQuadros {
 public:
  static constexpr std::size_t kCapacidade = 2;

  explicit FilaQuadros(std::size_t bytesPorQuadro);

  // A buffer to fill with the next frame, or an empty span when two frames already wait or the
  // queue is closed. Then publicar() queues it or desistir() hands it back.
  std::span<std::uint8_t> reservar();
  void publicar();
  void desistir();

  // The oldest queued frame, waiting for one; empty once the queue is closed (what is still queued
  // is dropped). liberar() hands the buffer back when it has been written.
  std::span<const std::uint8_t> proximo();
  void liberar();

  void fechar();

 private:
  // One being written, and the queue's two (a frame is filled only while at most one waits).
  static constexpr std::size_t kBuffers = kCapacidade + 1;

  std::mutex mu_;
  std::condition_variable temQuadro_;
  std::array<std::vector<std::uint8_t>, kBuffers> buffers_;
  std::array<std::size_t, kBuffers> livres_{};
  std::size_t nLivres_ = 0;
  std::array<std::size_t, kCapacidade> fila_{};  // buffer indices, oldest first
  std::size_t nFila_ = 0;
  std::size_t reservado_ = kBuffers;   // kBuffers: none
  std::size_t escrevendo_ = kBuffers;  // kBuffers: none
  bool fechada_ = false;
};

}  // namespace quorva
