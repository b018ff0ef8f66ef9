/*
 * Keeps free slots in one atomic: tentarTomar decrements it by compare-exchange only while it is
 * positive, and devolver adds one back.
 */
#include "base/vagas_mensagens.h"

namespace quorva {

VagasMensagens::VagasMensagens(int total) : total_(total), livres_(total) {}

bool VagasMensagens::tentarTomar() {
  int livres = livres_.load(std::memory_order_relaxed);
  while (livres > 0) {
    if (livres_.compare_exchange_weak(livres, livres - 1, std::memory_order_acquire, std::memory_order_relaxed))
      return true;
  }
  return false;
}

void VagasMensagens::devolver() { livres_.fetch_add(1, std::memory_order_release); }

}  // namespace quorva
