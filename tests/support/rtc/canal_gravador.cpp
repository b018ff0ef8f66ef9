/*
 * Records every text sent, under mu_, and wakes esperarTextos through enviado_. After fechar, both
 * sends fail. Binary sends are accepted but not kept.
 */
#include "support/rtc/canal_gravador.h"

namespace quorva::teste {

Erro CanalGravador::enviarTexto(std::string_view texto) {
  std::size_t n = 0;
  {
    std::lock_guard lk(mu_);
    if (fechado_) return falhou("canal fechado");
    textos_.emplace_back(texto);
    n = textos_.size();
  }
  // The notify and the hook run after the lock is released, so aoEnviarTexto may call textos()
  // without deadlocking on the non-recursive mutex.
  enviado_.notify_all();
  if (aoEnviarTexto) aoEnviarTexto(n);
  return {};
}

Erro CanalGravador::enviarBinario(std::span<const std::uint8_t>) {
  std::lock_guard lk(mu_);
  if (fechado_) return falhou("canal fechado");
  return {};
}

bool CanalGravador::estaAberto() const {
  std::lock_guard lk(mu_);
  return !fechado_;
}

void CanalGravador::fechar() {
  std::lock_guard lk(mu_);
  fechado_ = true;
}

std::vector<std::string> CanalGravador::textos() const {
  std::lock_guard lk(mu_);
  return textos_;
}

bool CanalGravador::esperarTextos(std::size_t n, std::chrono::milliseconds limite) const {
  std::unique_lock lk(mu_);
  // The predicate is checked before waiting, so it returns true at once when n texts are already
  // kept.
  return enviado_.wait_for(lk, limite, [&] { return textos_.size() >= n; });
}

}  // namespace quorva::teste
