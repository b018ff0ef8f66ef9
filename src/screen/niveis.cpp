/*
 * Moves the quality level: a large queue lowers it at once, while only a long run of calm cycles
 * raises it.
 */
#include "screen/niveis.h"

#include <algorithm>

#include "screen/estado_tela.h"

namespace quorva {

int AdaptacaoNivel::adaptar(std::uint64_t fila) {
  constexpr int kMaximo = static_cast<int>(niveisJpeg.size()) - 1;
  if (fila > kFilaBaixaNivel && nivel_ > 0) {
    --nivel_;
    calmos_ = 0;
  } else if (fila < kFilaCalma) {
    // The 26th calm cycle in a row raises the level; a queue between 65536 and 409600 neither
    // counts as calm nor resets the counter.
    if (++calmos_ > kCiclosCalmosParaSubir && nivel_ < kMaximo) {
      ++nivel_;
      calmos_ = 0;
    }
  }
  return nivel_;
}

int nivelNoModo(int nivel, std::int32_t modoQualidade) {
  switch (modoQualidade) {
    case 1:
      return 0;
    case 2:
      return std::clamp(nivel, 2, 3);
    default:
      return std::clamp(nivel, 0, 3);
  }
}

}  // namespace quorva
