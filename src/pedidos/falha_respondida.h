// A request served on a task of its own answers even when its work fails unexpectedly.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/registro.h"
#include "base/valor_externo.h"
#include "pedidos/sessao_pedido.h"

namespace quorva {

// Runs servir, the work of request r of type t; what it throws becomes an "er" reply and a log line.
template <class Servir>
void comFalhaRespondida(SessaoPedido& s, std::string_view t, std::uint32_t r, Servir&& servir) {
  try {
    servir();
  } catch (const std::exception& e) {
    logar("erro em", valorExterno(t), valorExterno(e.what()));
    s.enviar(nlohmann::json{{"t", "er"}, {"r", r}, {"e", e.what()}});
  } catch (...) {
    logar("erro em", valorExterno(t), "falha desconhecida");
    s.enviar(nlohmann::json{{"t", "er"}, {"r", r}, {"e", "falha desconhecida"}});
  }
}

}  // namespace quorva
