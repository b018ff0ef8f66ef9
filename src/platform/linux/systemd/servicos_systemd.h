// The service table and service actions through systemd's manager on the system bus.
//
// Services are the .service units: those systemd has loaded (ListUnitsByPatterns) and those with a
// unit file it has not loaded (ListUnitFilesByPatterns; templates "x@.service" are left out, their
// instances "x@y.service" are listed once loaded, with the template's file state). A row's Name is the unit name without ".service";
// DisplayName its description (empty for a unit never loaded); State the active state; StartMode
// the unit file state ("enabled", "disabled", "static"...); ExitCode the main process's last exit
// status (ExecMainStatus), "0" for a unit never loaded.
//
// Thread rules: any thread; each call opens its own bus connection.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"

namespace quorva {

// The rows sorted by Name; failures as "systemd: " and the bus's error.
Resultado<std::vector<LinhaTabela>> linhasDosServicos();

// Starts, stops or restarts "<nome>.service" (a name that already ends in ".service" is taken as
// it is) in "replace" mode and waits up to `limite` for its job to end: ok when the job's result is
// "done", otherwise the result ("failed", "timeout", "dependency"...) or the bus's error as msg.
RespostaAcao acaoServicoSystemd(const std::string& nome, AcaoServico acao,
                                std::chrono::milliseconds limite = kLimiteFerramenta);

}  // namespace quorva
