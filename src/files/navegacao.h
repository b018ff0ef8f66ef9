// Browsing: the folder listing and the drive list of the file panel.
#pragma once

#include <cstdint>
#include <string>

#include "files/contexto.h"

namespace quorva {

inline constexpr std::size_t kLimiteListagem = 5000;

// Request "ls": {"t":"ls","r","p","items":[{"n","d","s","m"}...]} (items null when empty); with an
// empty p the roots of Disco::unidades() and p ".".
void list(const ContextoArquivos& c, std::uint32_t r, const std::string& p);

}  // namespace quorva
