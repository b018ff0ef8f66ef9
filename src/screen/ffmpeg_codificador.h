// One running FFmpeg encoder child (`encoder`): frames in through a writer task, IVF out through a
// reader task that hands each VP8 frame on with the capture time of the image it came from.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "platform/processos.h"
#include "screen/codificador.h"
#include "screen/ffmpeg_fila.h"
#include "screen/quadro_i420.h"

namespace quorva {

class CodificadorFfmpeg final : public Codificador {
 public:
  // Called by the reader task with each VP8 frame in order, and the capture time of its image (now
  // when no capture time is left).
  using AoQuadro = std::function<void(std::span<const std::uint8_t> vp8, std::chrono::steady_clock::time_point captura)>;

  // filho: the started encoder, reading I420 frames of srcW × srcH.
  CodificadorFfmpeg(std::unique_ptr<Filho> filho, int srcW, int srcH, int w, int h, AoQuadro aoQuadro);
  // Stops the encoder and waits for its tasks.
  ~CodificadorFfmpeg() override;

  bool oferecer(const ImagemTela& imagem, std::chrono::steady_clock::time_point captura) override;
  bool dead() const override { return dead_.load(); }
  void stop() override;

 private:
  static constexpr std::size_t kMaximoTs = 64;

  void escrever();
  void ler();
  std::chrono::steady_clock::time_point tirarTs();

  const std::unique_ptr<Filho> filho_;
  const AoQuadro aoQuadro_;
  FilaQuadros frames_;
  ConversorI420 conversor_;
  std::atomic<bool> dead_{false};

  std::mutex tsMu_;
  std::array<std::chrono::steady_clock::time_point, kMaximoTs> ts_{};  // ring, oldest at tsInicio_
  std::size_t tsInicio_ = 0;
  std::size_t tsN_ = 0;

  // Last: they start once everything above exists and end before it goes.
  std::thread escritor_;
  std::thread leitor_;
};

}  // namespace quorva
