// The ps, svc and dev tables: which table a request names and its rows as the panel's entries.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ferramentas_sistema.h"

namespace quorva {

// Devices beyond this many are left out of a dev reply (problem devices come first).
inline constexpr std::size_t kLimiteDispositivos = 450;

// The table of a request type ("ps", "svc", "dev"); nothing for any other type.
std::optional<TabelaSistema> tabelaDoPedido(std::string_view t);

// The reply's items: one entry per row with the panel's keys (ps: pid n cpu mem ok; svc: n d st sm
// ec; dev: n c f s e). Numbers that do not parse and missing columns give 0 or the empty text. The
// dev list is sorted by e, largest first, keeping the order among equal codes, and cut to
// kLimiteDispositivos; the other lists keep the rows' order.
nlohmann::json itensDaTabela(TabelaSistema t, const std::vector<LinhaTabela>& linhas);

}  // namespace quorva
