/*
 * Gives each connection state its lowercase standard name, which operator<< also prints.
 */
#include "rtc/estado_conexao.h"

namespace quorva {

std::string_view nomeEstado(EstadoConexao e) {
  switch (e) {
    case EstadoConexao::novo: return "new";
    case EstadoConexao::conectando: return "connecting";
    case EstadoConexao::conectado: return "connected";
    case EstadoConexao::desconectado: return "disconnected";
    case EstadoConexao::falhou: return "failed";
    case EstadoConexao::fechado: return "closed";
  }
  // Only a value outside the enumerators reaches here, and it prints as closed.
  return "closed";
}

}  // namespace quorva
