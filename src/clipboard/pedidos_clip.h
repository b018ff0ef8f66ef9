// The clipboard requests of the control channel: each returns its reply ({"t":"er",...} on failure);
// cbget may first announce through the session's destination.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clipboard/ambiente_area.h"

namespace quorva {

// Puts text on the user's clipboard.
nlohmann::json clipt(AmbienteArea& a, std::uint32_t r, const std::string& texto);

// Puts files of the transfer area on the user's clipboard.
nlohmann::json clipset(AmbienteArea& a, std::uint32_t r, const std::vector<std::string>& caminhos);

// The file entries on the user's clipboard and how many paths were skipped.
nlohmann::json clipf(AmbienteArea& a, const DestinoArea& d, std::uint32_t r);

// Announces the clipboard now (forced); the reply says "vazio" when nothing went out.
nlohmann::json cbget(AmbienteArea& a, const DestinoArea& d, std::uint32_t r);

}  // namespace quorva
