// The live sessions as the agent role sees them, and what the agent lends them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "core/estado.h"
#include "core/valores_iniciais.h"
#include "files/politica.h"
#include "platform/plataforma.h"
#include "screen/video.h"

namespace quorva {

// What the agent role lends the sessions; every reference outlives the sessions service.
struct AmbienteSessoes {
  Plataforma& plataforma;
  ValoresIniciais& valores;
  std::filesystem::path pasta;  // exeDir: config.json, policy.json, logs
  std::vector<std::string> stun;
  EstadoAgente& estado;
  // Adds an event to the access history and rewrites status.json.
  std::function<void(std::string_view evento)> addHistory;
  // The path policy every file request is judged by; reloaded when a control channel opens.
  PoliticaCaminhos& politica;
  // The process's video: its track joins the sessions whose offers take video.
  Video& video;
};

// An offer whose password matched.
struct OfertaAceita {
  std::string sid;
  std::string sdp;
};

// Seals the answer's SDP for the offer and publishes it through every open broker; the failure
// says why it did not go out ("nenhum broker conectado").
using EnviarResposta = std::function<Erro(const std::string& sdpResposta)>;

// handleOffer and contarAbertas may be called from any thread. encerrar is called when the agent
// stops: once it returns, no task of the service runs and addHistory is not called again; a
// handleOffer still in flight returns soon without registering anything, and contarAbertas
// answers 0.
class Sessoes {
 public:
  // Also ends the service like encerrar() when that was not called.
  virtual ~Sessoes() = default;
  // Builds a session for an accepted offer; returns when the answer is out or set-up failed.
  virtual void handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) = 0;
  // Live sessions with an open screen channel or, failing that, an open control channel.
  virtual int contarAbertas() = 0;
  // Closes every session, those still being set up too, so that their consoles learn it at once;
  // refuses offers from then on; waits for every task of the service.
  virtual void encerrar() = 0;
};

using FabricaSessoes = std::function<std::unique_ptr<Sessoes>(AmbienteSessoes)>;

}  // namespace quorva
