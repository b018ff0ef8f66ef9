#include "systools/programas_abertos.h"

#include <utility>

namespace quorva {

void ProgramasAbertos::guardar(std::unique_ptr<ProgramaAberto> programa) {
  std::lock_guard lk(mu_);
  if (!fechado_) programas_.push_back(std::move(programa));
  // Otherwise it ends on return, outside the lock.
}

void ProgramasAbertos::fechar() {
  // They end when this goes, outside the lock: ending one may take a moment.
  std::vector<std::unique_ptr<ProgramaAberto>> fim;
  std::lock_guard lk(mu_);
  fechado_ = true;
  fim.swap(programas_);
}

}  // namespace quorva
