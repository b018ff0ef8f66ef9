// The system-tool requests served on the computer's facilities, each giving the panel's reply.
// Thread rules: each may run on several request tasks at once; each blocks while the facility
// works, so only on a request's own task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/ferramentas_sistema.h"
#include "systools/ferramentas_abertas.h"

namespace quorva {

// ps, svc, dev: {"t":t,"r":r,"items":[...]} or {"t":"er","r":r,"e":<the source's error>}.
nlohmann::json responderTabela(FerramentasSistema& f, TabelaSistema tabela, std::string_view t, std::uint32_t r);

// kill: {"t":"ka","r":r,"ok":..,"msg":..}.
nlohmann::json responderKill(FerramentasSistema& f, std::uint32_t r, std::int64_t pid);

// svcact: {"t":"sa","r":r,"n":n,"a":a,"ok":..,"msg":..}; "nome inválido" without asking anything
// for a name outside the pattern; nothing at all for an action outside the table.
std::optional<nlohmann::json> responderSvcact(FerramentasSistema& f, std::uint32_t r, const std::string& n,
                                              const std::string& a);

// power: {"t":"pw","r":r,"a":a,"ok":..}.
nlohmann::json responderPower(FerramentasSistema& f, std::uint32_t r, const std::string& a);

// run: opens the console or tool named by a, hands it to `abertos` (the asking session's), logs the
// outcome, and answers {"t":"ra","r":r,"ok":true} whatever happened.
nlohmann::json responderRun(FerramentasSistema& f, std::uint32_t r, const std::string& a, FerramentasAbertas& abertos);

}  // namespace quorva
