// Refusals of the path policy, and what the panel is told about a failed file operation.
#pragma once

#include <string>
#include <string_view>

#include "base/resultado.h"

namespace quorva {

// The one refusal every judgement of the policy wraps.
inline const Falha errCaminhoBloqueado{"caminho bloqueado pela política deste computador"};

// "caminho bloqueado pela política deste computador (<motivo>)", wrapping errCaminhoBloqueado.
Falha recusa(std::string_view motivo);

// Whether f wraps errCaminhoBloqueado.
bool ehRecusa(const Falha& f);

// For a refusal exactly the refusal sentence, without its reason; otherwise f's own text.
std::string mensagemPainel(const Falha& f);

}  // namespace quorva
