// The desktop task: one thread, attached to the input desktop before each closure, that runs work
// for tasks which have no desktop of their own (the clipboard). Its queue, filaMesa, holds 16
// closures.
//
// Lifecycle: running from construction; destruction stops it after the closure in hand (those
// still queued are dropped). naMesa may be called from any thread, never from a closure of this
// task (it would wait for itself).
#pragma once

#include <chrono>
#include <functional>

#include "base/executor_serial.h"
#include "platform/area_transferencia.h"
#include "platform/mesa.h"

namespace quorva {

inline constexpr std::size_t kCapacidadeFilaMesa = 16;

struct LimitesMesa {
  std::chrono::milliseconds vaga{3000};       // wait for room in the queue
  std::chrono::milliseconds conclusao{15000};  // wait for the closure to finish
};

class TarefaMesa {
 public:
  explicit TarefaMesa(Mesa& mesa, LimitesMesa limites = {});
  TarefaMesa(const TarefaMesa&) = delete;
  TarefaMesa& operator=(const TarefaMesa&) = delete;

  // Runs f on the desktop task, after attaching it, with the clipboard of the desktop it is
  // attached to (nullptr while it is attached to none). True when f ran to its end within the
  // limits; false when the queue had no room in time (f never runs) or f did not finish in time (it
  // may still run later, so the caller must not rely on what it delivers then).
  bool naMesa(std::function<void(AreaTransferencia*)> f);

 private:
  Mesa& mesa_;
  const LimitesMesa limites_;
  ExecutorSerial filaMesa_{"mesa", kCapacidadeFilaMesa};
};

}  // namespace quorva
