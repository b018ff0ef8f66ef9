// applyInput: one InputEvent turned into SendInput-shaped records for an Injetor.
//
// Threads: called on the input task only (the Injetor's thread); the streamed rectangle is read under
// the reader side of its lock.
#pragma once

#include <cstdint>

#include "platform/injecao.h"
#include "screen/entrada_evento.h"
#include "screen/estado_tela.h"

namespace quorva {

// Absolute coordinates for a mouse record and the extra flag (0 or kMouseVirtualDesk).
struct PosicaoAbsoluta {
  std::int32_t ax = 0;
  std::int32_t ay = 0;
  std::uint32_t extra = 0;
  bool operator==(const PosicaoAbsoluta&) const = default;
};

// (x, y), 0 to 1 over the streamed area, as absolute coordinates: over the virtual screen when the
// streamed area and the virtual screen are known, otherwise over the primary display. x and y are
// clamped to 0..1, NaN counting as 0; a result beyond the 32-bit range (a streamed area far outside
// the virtual screen) saturates.
PosicaoAbsoluta absPos(double x, double y, const EstadoTela& tela, Injetor& injetor);

// Injects the event; events of unknown types, unknown buttons and the like do nothing. dy NaN
// counts as 0 (one notch up).
void applyInput(Injetor& injetor, const InputEvent& e, const EstadoTela& tela);

}  // namespace quorva
