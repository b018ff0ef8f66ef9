// The limits that keep one console, or many offers, from taking the computer's resources.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "clipboard/ambiente_area.h"

namespace quorva {

// A session whose connection has not reached "connected" this long after its answer went out is
// closed: an offer without a usable candidate never connects, and each such session holds a
// pipeline with its threads and sockets.
inline constexpr std::chrono::seconds kPrazoConexao{30};

// Sessions alive at once, those being set up included. A computer is normally served by one
// technician, at times by two or three of a team; eight leaves room for that and bounds what
// offers can take (each session costs about six threads and a dozen descriptors before any
// screen is shared). The same number as the intake's slots, so set-ups in flight alone never
// reach it from one burst of offers.
inline constexpr std::size_t kMaximoSessoes = 8;

// A block of the computer's own keyboard and mouse ends by itself this long after it was asked for.
inline constexpr std::chrono::seconds kLimiteBloqueio{900};

// Block limits running at once, for every session; each "block" request with on true starts one.
// Beyond this a request starts none, and the earlier ones, which fall sooner, end the block.
inline constexpr std::size_t kLimitesBloqueioPendentes = 64;

// What a sessions service is given; tests shorten the deadlines and lower the cap.
struct LimitesSessoes {
  std::chrono::milliseconds prazoConexao = kPrazoConexao;
  std::size_t maximoSessoes = kMaximoSessoes;
  std::chrono::milliseconds limiteBloqueio = kLimiteBloqueio;
  TemposArea area{};
};

}  // namespace quorva
