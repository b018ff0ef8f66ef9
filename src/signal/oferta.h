// The offer handler: drops what is not a fresh, well-formed offer from a console, checks the access
// password, and hands accepted offers to the sessions.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/estado.h"
#include "base/resultado.h"
#include "base/semaforo_em_ordem.h"
#include "base/temporizador.h"
#include "signal/envelope.h"
#include "signal/senhas_recusadas.h"
#include "signal/sids.h"

namespace quorva {

// Whether ts lies within 10 minutes of agora, either way; no value of either overflows.
bool dentroDoPrazo(std::int64_t agoraMs, std::int64_t ts);

// The handler may run on any number of intake workers at once. A refused offer gives its worker
// back at once: the refusal is sent from the intake's own timer a second later, and when too many
// refusals are already waiting it is not sent at all. Destroy the intake after the last handler
// returned and before what publicar reaches; refusals still waiting are then dropped.
class IntakeOfertas {
 public:
  // Sends a sealed text to every open broker.
  using Publicar = std::function<Erro(const std::string& selado)>;
  // Session set-up for an accepted offer; returns once the answer is out or set-up failed.
  using HandleOffer = std::function<void(const ChaveComputador&, const std::string& topico, const Msg& oferta)>;

  // id: the computer ID, which salts the password hash; topico: the computer topic. vezesSenha
  // bounds the PBKDF2 checks run at once. estado, sids and vezesSenha must outlive the intake.
  IntakeOfertas(const ChaveComputador& chave, std::string id, std::string topico, EstadoAgente& estado,
                SidsVistos& sids, SemaforoEmOrdem& vezesSenha, Publicar publicar, HandleOffer handleOffer,
                std::chrono::milliseconds atrasoRecusa = std::chrono::seconds(1));
  IntakeOfertas(const IntakeOfertas&) = delete;
  IntakeOfertas& operator=(const IntakeOfertas&) = delete;

  // The handler run for each incoming payload under the message limiter.
  void operator()(std::string_view payload);

 private:
  bool senhaCerta(const std::string& senha);
  void agendarRecusa(const std::string& sid);

  const ChaveComputador chave_;
  const std::string id_;
  const std::string topico_;
  EstadoAgente& estado_;
  SidsVistos& sids_;
  SemaforoEmOrdem& vezesSenha_;
  const Publicar publicar_;
  const HandleOffer handleOffer_;
  // Delay before a refusal, which throttles password guessing.
  const std::chrono::milliseconds atrasoRecusa_;
  SenhasRecusadas recusadas_;
  Temporizador recusas_;  // last: its thread stops before the members its items use go
};

}  // namespace quorva
