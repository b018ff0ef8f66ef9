// The offer handler: drops what is not a fresh offer from a console, checks the access password,
// and hands accepted offers to the sessions.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/estado.h"
#include "base/resultado.h"
#include "signal/envelope.h"
#include "signal/sids.h"

namespace quorva {

struct IntakeOfertas {
  ChaveComputador chave{};
  std::string id;      // computer ID: salts the password hash
  std::string topico;  // computer topic
  EstadoAgente* estado = nullptr;
  SidsVistos* sids = nullptr;
  // Sends a sealed text to every open broker.
  std::function<Erro(const std::string& selado)> publicar;
  // Session set-up for an accepted offer; returns once the answer is out or set-up failed.
  std::function<void(const ChaveComputador&, const std::string& topico, const Msg& oferta)> handleOffer;
  // Delay before a refusal, which throttles password guessing.
  std::chrono::milliseconds atrasoRecusa{1000};

  // The handler run for each incoming payload under the message limiter.
  void operator()(std::string_view payload) const;
};

}  // namespace quorva
