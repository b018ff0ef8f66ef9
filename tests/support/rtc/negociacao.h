// The whole offer/answer exchange between a test console and an agent connection, as the agent's
// offer handler does it.
#pragma once

#include <chrono>
#include <string>

#include "base/resultado.h"
#include "rtc/conexao_par.h"
#include "support/rtc/console_webrtc.h"

namespace quorva::teste {

struct Negociacao {
  std::string oferta;
  std::string resposta;
  bool coletaCompleta = false;
};

// Offer from the console; the agent applies it, adds `trilha` when given, answers, waits for
// gathering up to `limiteColeta`, and the console applies the answer.
Resultado<Negociacao> negociar(ConsoleWebrtc& console, ConexaoPar& pc, TrilhaVideo* trilha = nullptr,
                               std::chrono::milliseconds limiteColeta = std::chrono::seconds(3));

}  // namespace quorva::teste
