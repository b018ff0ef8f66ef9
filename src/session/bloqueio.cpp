#include "session/bloqueio.h"

#include <chrono>

#include "base/registro.h"
#include "session/servico_sessoes.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// The input task drains the queue in milliseconds; a queue that stays full this long belongs to a
// stuck task, and waiting longer would only hold the caller.
constexpr auto kEsperaFilaBloqueio = 10s;

void enfileirar(FilaEntrada& fila, bool on) {
  if (!fila.oferecerAte(InputEvent{.T = "blk", .On = on}, kEsperaFilaBloqueio)) {
    logar(on ? "fila de entrada cheia: bloqueio não aplicado" : "fila de entrada cheia: desbloqueio não aplicado");
  }
}

// The time limit of one request fell: a block still held is released, whether or not it was renewed.
void expirar(ServicoSessoes& servico, const std::shared_ptr<Session>& s) {
  {
    std::lock_guard lk(s->muBloqueio);
    if (s->done.stop_requested() || !s->blk.exchange(false)) return;
    enfileirar(servico.ambiente().valores.filaEntrada, false);
  }
  servico.sendInfo(*s);
}

}  // namespace

void servirBloqueio(ServicoSessoes& servico, const std::shared_ptr<Session>& s, bool on) {
  {
    std::lock_guard lk(s->muBloqueio);
    if (s->done.stop_requested()) return;
    s->blk = on;
    enfileirar(servico.ambiente().valores.filaEntrada, on);
  }
  if (on) {
    const std::weak_ptr<Session> fraca = s;
    servico.temporizador().agendar(std::chrono::steady_clock::now() + servico.limites().limiteBloqueio,
                                   [&servico, fraca] {
                                     // Timer items must not wait: the queue may.
                                     servico.emTarefa([&servico, fraca](std::stop_token) {
                                       if (auto viva = fraca.lock()) expirar(servico, viva);
                                     });
                                   });
  }
  servico.sendInfo(*s);
}

void desbloquearAoFechar(FilaEntrada& fila, Session& s) {
  std::lock_guard lk(s.muBloqueio);
  if (s.blk.exchange(false)) enfileirar(fila, false);
}

}  // namespace quorva
