// States of a peer connection, named as the WebRTC standard names them.
#pragma once

#include <ostream>
#include <string_view>

namespace quorva {

enum class EstadoConexao { novo, conectando, conectado, desconectado, falhou, fechado };

// "new", "connecting", "connected", "disconnected", "failed", "closed".
std::string_view nomeEstado(EstadoConexao e);

inline std::ostream& operator<<(std::ostream& os, EstadoConexao e) { return os << nomeEstado(e); }

}  // namespace quorva
