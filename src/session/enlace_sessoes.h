// What the video's rate control reads from the live sessions.
#pragma once

#include <cstdint>

#include "screen/controle_taxa.h"
#include "session/registro_sessoes.h"

namespace quorva {

// Some session in sessoes carries the video track. Takes muSessoes.
bool algumaComTrilha(RegistroSessoes& registro);

// congestionada over the link figures of the sessions in sessoes at agoraMs (ms since 1970). Takes
// muSessoes.
Congestao congestaoDasSessoes(RegistroSessoes& registro, std::int64_t agoraMs);

}  // namespace quorva
