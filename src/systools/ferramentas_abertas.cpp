#include "systools/ferramentas_abertas.h"

#include <utility>

namespace quorva {

void FerramentasAbertas::guardar(std::unique_ptr<FerramentaAberta> ferramenta) {
  std::lock_guard lk(mu_);
  if (!fechado_) abertas_.push_back(std::move(ferramenta));
  // Otherwise it ends on return, outside the lock.
}

void FerramentasAbertas::fechar() {
  // They end when this goes, outside the lock: ending one may take a moment.
  std::vector<std::unique_ptr<FerramentaAberta>> fim;
  std::lock_guard lk(mu_);
  fechado_ = true;
  fim.swap(abertas_);
}

}  // namespace quorva
