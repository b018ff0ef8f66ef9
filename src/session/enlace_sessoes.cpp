#include "session/enlace_sessoes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quorva {

bool algumaComTrilha(RegistroSessoes& registro) {
  std::lock_guard lk(registro.muSessoes);
  return std::any_of(registro.sessoes.begin(), registro.sessoes.end(), [](const auto& s) { return s->hasTrack; });
}

Congestao congestaoDasSessoes(RegistroSessoes& registro, std::int64_t agoraMs) {
  std::vector<AmostraEnlace> amostras;
  {
    std::lock_guard lk(registro.muSessoes);
    amostras.reserve(registro.sessoes.size());
    for (const auto& s : registro.sessoes) {
      amostras.push_back({s->hasTrack, s->rttMs.load(), s->rttBase.load(), s->perdaPct.load(), s->rrEm.load()});
    }
  }
  return congestionada(amostras, agoraMs);
}

}  // namespace quorva
