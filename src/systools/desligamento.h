// The power request: shut down only when asked exactly for it, otherwise restart, with the notice
// the computer's users see.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <string_view>

#include "platform/ferramentas_sistema.h"

namespace quorva {

// Desligamento::desligar for "shutdown"; any other text (none included) restarts.
Desligamento desligamentoDoPedido(std::string_view a);

// "RadiruZizo: desligando a pedido do suporte" / "RadiruZizo: reiniciando a pedido do suporte".
std::string_view comentarioDesligamento(Desligamento tipo);

}  // namespace quorva
