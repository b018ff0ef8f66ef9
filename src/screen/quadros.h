// JPEG frames on the screen channel: which cycles send a frame (and whether it is the sharper still
// image), and how one frame is cut into numbered chunks.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "rtc/canal_dados.h"

namespace quorva {

inline constexpr std::size_t kBytesPorPedaco = 16000;
inline constexpr std::size_t kCabecalhoPedaco = 8;
inline constexpr int kQualidadeRefinada = 90;
inline constexpr std::chrono::milliseconds kEsperaRefinar{400};
inline constexpr std::chrono::milliseconds kIntervaloManter{2000};

// Sends the JPEG as chunks of at most 16000 bytes, each behind a big-endian header (frame number:
// 4 bytes, chunk index: 2, chunk count: 2), in index order. Stops at the first failed send and
// returns false then; a JPEG of more than 65535 chunks is not sent at all.
bool sendFrame(CanalDados& canal, std::uint32_t numero, std::span<const std::uint8_t> jpeg);

// The send decision of one capture task over a sequence of captured images, by their checksums.
// Local to the task; time comes from the caller.
class PlanoQuadros {
 public:
  using Relogio = std::chrono::steady_clock;

  struct Decisao {
    bool enviar = false;
    bool refinar = false;  // full size at quality 90 instead of the level's size and quality
    bool operator==(const Decisao&) const = default;
  };

  explicit PlanoQuadros(Relogio::time_point inicio) : mudouEm_(inicio), enviadoEm_(inicio) {}

  // One captured image with checksum `crc`. `forcar`: a fresh frame was asked for; `refinamento`:
  // the quality mode allows the still refinement (any mode but 1).
  Decisao decidir(std::uint32_t crc, bool forcar, bool refinamento, Relogio::time_point agora);
  // A frame went out.
  void notarEnvio(Relogio::time_point agora) { enviadoEm_ = agora; }

 private:
  std::uint32_t ultimoCrc_ = 0;
  Relogio::time_point mudouEm_;
  Relogio::time_point enviadoEm_;
  bool refinado_ = false;
};

}  // namespace quorva
