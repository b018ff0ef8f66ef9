/*
 * Builds the policy's refusals as wrappers of errCaminhoBloqueado, so ehRecusa recognises them by
 * address and the panel sees only the fixed sentence.
 */
#include "files/recusa.h"

namespace quorva {

Falha recusa(std::string_view motivo) {
  std::string texto = errCaminhoBloqueado.texto;
  texto.append(" (").append(motivo).append(")");
  return Falha{std::move(texto), &errCaminhoBloqueado};
}

bool ehRecusa(const Falha& f) { return f.envolve == &errCaminhoBloqueado; }

std::string mensagemPainel(const Falha& f) { return ehRecusa(f) ? errCaminhoBloqueado.texto : f.texto; }

}  // namespace quorva
