// Blocking the computer's own keyboard and mouse on behalf of a session: the "block" request, its
// time limit, and the release when the session ends.
//
// Threads: servirBloqueio runs on the request's task, the time limit on a task of the service,
// desbloquearAoFechar in close; each takes the session's muBloqueio, so a block asked for while the
// session ends is either released by the end or not applied at all.
#pragma once

#include <memory>

#include "screen/entrada_evento.h"
#include "session/sessao.h"

namespace quorva {

class ServicoSessoes;

// "block": sets blk, queues the block or unblock for the input task, starts the time limit when on,
// then sends "info". Nothing once the session has ended.
void servirBloqueio(ServicoSessoes& servico, const std::shared_ptr<Session>& s, bool on);

// The session ends (done already requested): a block it holds is released.
void desbloquearAoFechar(FilaEntrada& fila, Session& s);

}  // namespace quorva
