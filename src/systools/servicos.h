// Service requests: the names accepted and the actions offered.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ferramentas_sistema.h"

namespace quorva {

// 1 to 80 characters, each an ASCII letter or digit or one of _ . - $ @
// ("^[A-Za-z0-9_.\-$@]{1,80}$"): no quote, blank or path can reach a tool.
bool nomeServicoValido(std::string_view nome);

// "start", "stop", "restart"; nothing for any other text.
std::optional<AcaoServico> acaoDoPedido(std::string_view a);

}  // namespace quorva
