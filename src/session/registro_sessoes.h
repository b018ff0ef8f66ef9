// sessoes: the live sessions, and muSessoes, the lock that guards them together with each session's
// channels and the frame-forcing flag of the capture.
#pragma once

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
};

}  // namespace quorva
