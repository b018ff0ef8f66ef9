/*
 * Runs the offer/answer exchange in the order the agent needs it. The offer is applied before the
 * track is added and the answer created. The answer is read only after the gathering wait, so it
 * carries the candidates found by then. Each failing step returns a Falha whose text starts with
 * that step's name.
 */
#include "support/rtc/negociacao.h"

namespace quorva::teste {

Resultado<Negociacao> negociar(ConsoleWebrtc& console, ConexaoPar& pc, TrilhaVideo* trilha,
                               std::chrono::milliseconds limiteColeta) {
  Negociacao n;
  n.oferta = console.criarOferta();
  if (auto e = pc.aplicarOferta(n.oferta)) return Falha{"aplicarOferta: " + e->texto};
  if (trilha != nullptr) {
    if (auto e = pc.adicionarTrilha(*trilha)) return Falha{"adicionarTrilha: " + e->texto};
  }
  if (auto e = pc.criarResposta()) return Falha{"criarResposta: " + e->texto};
  // A gathering timeout is not a failure: it is only recorded in coletaCompleta, and the answer
  // goes out with whatever candidates were gathered.
  n.coletaCompleta = pc.aguardarCandidatos(limiteColeta);
  auto resposta = pc.descricaoLocal();
  if (!resposta) return Falha{"descricaoLocal: " + resposta.falha().texto};
  n.resposta = *resposta;
  if (auto e = console.aplicarResposta(n.resposta); !e.empty()) return Falha{"console: " + e};
  return n;
}

}  // namespace quorva::teste
