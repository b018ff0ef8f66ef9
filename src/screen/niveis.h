// The JPEG level of the capture: how the send queue of the slowest viewer moves it, and the range
// the quality mode allows.
#pragma once

#include <cstdint>

namespace quorva {

inline constexpr std::uint64_t kFilaBaixaNivel = 409600;  // above: one level down
inline constexpr std::uint64_t kFilaCalma = 65536;        // below: a calm cycle
inline constexpr int kCiclosCalmosParaSubir = 25;         // more than this many calm cycles: one up

// The working level and its calm-cycle counter, local to one capture task. Starts at level 1.
class AdaptacaoNivel {
 public:
  // Moves the working level for this cycle's queue (the largest buffered amount) and returns it.
  int adaptar(std::uint64_t fila);
  // The level the cycle ended with becomes the working level.
  void fixar(int nivel) { nivel_ = nivel; }
  int nivel() const { return nivel_; }

 private:
  int nivel_ = 1;
  int calmos_ = 0;
};

// The level clamped into what the quality mode allows: mode 1 level 0 only, mode 2 levels 2 to 3,
// any other mode 0 to 3.
int nivelNoModo(int nivel, std::int32_t modoQualidade);

}  // namespace quorva
