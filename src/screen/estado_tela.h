// Screen and video state shared by the capture task, the control channel and the statistics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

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

// One per process, for its whole life. All atomics: written and read from several tasks.
struct EstadoTela {
  std::atomic<std::int32_t> modoQualidade{0};
  std::atomic<std::int32_t> monitorAtual{0};
  std::atomic<std::int32_t> nivelAtual{0};
  std::atomic<std::int64_t> quadrosEnviados{0};
  std::atomic<std::int64_t> bytesEnviados{0};
};

}  // namespace quorva
