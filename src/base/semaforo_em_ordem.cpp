#include "base/semaforo_em_ordem.h"

namespace quorva {

SemaforoEmOrdem::SemaforoEmOrdem(int vagas) : vagas_(vagas < 1 ? 1 : vagas) {}

// Ticket t may go once t - vagas turns have been given back: tickets enter strictly in order.
void SemaforoEmOrdem::tomar() {
  std::unique_lock lk(mu_);
  const std::uint64_t minha = proximaSenha_++;
  mudou_.wait(lk, [&] { return minha < devolvidas_ + static_cast<std::uint64_t>(vagas_); });
}

int SemaforoEmOrdem::esperando() const {
  std::lock_guard lk(mu_);
  const std::uint64_t admitidas = devolvidas_ + static_cast<std::uint64_t>(vagas_);
  return proximaSenha_ > admitidas ? static_cast<int>(proximaSenha_ - admitidas) : 0;
}

void SemaforoEmOrdem::devolver() {
  {
    std::lock_guard lk(mu_);
    ++devolvidas_;
  }
  // Waiters are few (at most one per intake slot): waking all to find the next ticket is cheap.
  mudou_.notify_all();
}

}  // namespace quorva
