// Screen and video state shared by the capture task, the control channel and the statistics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "platform/telas.h"

namespace quorva {

struct NivelJpeg {
  int larguraMaxima;  // px
  int qualidade;
  int intervaloMs;
};

// niveisJpeg: fixed, indexed by level.
inline constexpr std::array<NivelJpeg, 4> niveisJpeg{{
    {960, 40, 140},
    {1280, 55, 110},
    {1600, 65, 100},
    {1920, 75, 100},
}};

// One per process, for its whole life (the process-wide values own it). The atomics are written and
// read from several tasks.
struct EstadoTela {
  std::atomic<std::int32_t> modoQualidade{0};
  std::atomic<std::int32_t> monitorAtual{0};
  std::atomic<std::int32_t> nivelAtual{0};
  std::atomic<std::int64_t> quadrosEnviados{0};
  std::atomic<std::int64_t> bytesEnviados{0};

  // retanguloCapturado: the rectangle of the last successful monitor capture; all zeros when none is
  // known. Written by the capture task, read by input injection and the drawing overlay.
  void definirRetanguloCapturado(const Retangulo& r) {
    std::unique_lock lk(muRetangulo_);
    retanguloCapturado_ = r;
  }
  Retangulo retanguloCapturado() const {
    std::shared_lock lk(muRetangulo_);
    return retanguloCapturado_;
  }

 private:
  mutable std::shared_mutex muRetangulo_;
  Retangulo retanguloCapturado_;  // muRetangulo_
};

}  // namespace quorva
