// Where the process log of the agent and service roles goes: agent.log / service.log in the
// program folder. Called once at the start of the role, before other threads log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/resultado.h"

namespace quorva {

// agent.log larger than this is emptied when the agent starts, and again whenever it grows past it
// while the agent runs; there is no backup generation.
inline constexpr std::uintmax_t limiteLogAgenteBytes = 1048576;

// Opens pasta/agent.log for appending (created 0600, and narrowed to that when
// older and wider), emptied when it is over the limit, and directs
// the process log there. On failure (a link, FIFO or someone else's file planted under the name
// among them) the process log stays where it was.
Erro abrirLogAgente(const std::filesystem::path& pasta);

// Opens pasta/service.log for appending (0600 as agent.log), never emptied, and directs the process log
// there. On failure the process log stays where it was.
Erro abrirLogServico(const std::filesystem::path& pasta);

}  // namespace quorva
