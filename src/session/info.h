// The "info" message: what the panel learns about the computer and the session.
#pragma once

#include <nlohmann/json.hpp>

#include "session/sessao.h"

namespace quorva {

class ServicoSessoes;

// {"t":"info","os","ver","host","mons","cur","blk","video","pol"}.
nlohmann::json mensagemInfo(ServicoSessoes& servico, const Session& s);

}  // namespace quorva
