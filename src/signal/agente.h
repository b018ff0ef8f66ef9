// The agent role: identity, broker links, status file and offer intake for the life of the process.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/estado.h"
#include "core/implantacao.h"
#include "core/resultado.h"
#include "core/valores_iniciais.h"
#include "platform/plataforma.h"
#include "signal/envelope.h"

namespace quorva {

// What the running agent offers the sessions. Lives as long as the agent role.
struct Agente {
  Plataforma& plataforma;
  ValoresIniciais& valores;
  const std::filesystem::path pasta;  // exeDir: config.json, policy.json, logs
  Implantacao implantacao;
  EstadoAgente estado;
  ChaveComputador chave{};
  std::string topico;
  // Sends a sealed text on a computer topic through every open broker; "nenhum broker conectado"
  // when none is.
  std::function<Erro(std::string_view topico, std::string_view selado)> publicar;
  // Adds an event to the access history and rewrites status.json.
  std::function<void(std::string_view evento)> addHistory;
};

// The live sessions as the agent sees them.
class Sessoes {
 public:
  virtual ~Sessoes() = default;
  // Builds a session for an accepted offer; returns when the answer is out or set-up failed.
  virtual void handleOffer(const ChaveComputador& chave, const std::string& topico, const Msg& oferta) = 0;
  // Live sessions with an open screen channel or, failing that, an open control channel.
  virtual int contarAbertas() = 0;
};

using FabricaSessoes = std::function<std::unique_ptr<Sessoes>(Agente&)>;

// runAgent with the sessions made by fabrica; returns 1 when the configuration is unusable, and 0 once
// parar is requested (the agent role never requests it).
int executarAgente(Plataforma& plataforma, ValoresIniciais& valores, const FabricaSessoes& fabrica,
                   std::stop_token parar);

}  // namespace quorva
