// sessoes: the live sessions, and muSessoes, the lock that guards them together with each session's
// channels, the frame-forcing flag of the capture and the capture task's cancel.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "session/sessao.h"

namespace quorva {

struct RegistroSessoes {
  // Never held while muEstado is taken; never nested with the chat lock.
  std::mutex muSessoes;
  std::set<std::shared_ptr<Session>> sessoes;  // muSessoes
  bool forcarQuadro = false;                   // muSessoes
  // Ends the running capture task; empty while none runs.
  std::function<void()> cancelarCaptura;  // muSessoes
};

}  // namespace quorva
