/*
 * Stores each injection in arrival order under one mutex, and one condition variable serves three
 * kinds of wait. esperar waits for a count of records, esperarRetido waits for a writer parked by
 * reter, and a parked writer waits for soltar. A test calls reter, drives the input task, and
 * confirms with esperarRetido that a record is parked. It then calls soltar so the record is
 * stored.
 */
#include "support/injetor_gravador.h"

namespace quorva::teste {

std::ostream& operator<<(std::ostream& os, const Injecao& i) {
  if (const auto* m = std::get_if<EntradaMouse>(&i)) {
    return os << "Mouse{flags=0x" << std::hex << m->flags << std::dec << " dx=" << m->dx << " dy=" << m->dy
              << " dados=" << m->dados << "}";
  }
  if (const auto* k = std::get_if<EntradaTeclado>(&i)) {
    return os << "Teclado{vk=" << k->vk << " scan=" << k->scan << " flags=0x" << std::hex << k->flags << std::dec
              << "}";
  }
  return os << "Bloqueio{" << std::get<Bloqueio>(i).on << "}";
}

void Gravacao::gravar(Injecao i) {
  std::unique_lock lk(mu_);
  // While retendo_ is set, every gravar call blocks here, not just the first one.
  if (retendo_) {
    retido_ = true;
    cv_.notify_all();
    cv_.wait(lk, [&] { return !retendo_; });
    // Cleared once released, so a later esperarRetido waits for a newly parked writer.
    retido_ = false;
  }
  registros_.push_back(std::move(i));
  cv_.notify_all();
}

std::vector<Injecao> Gravacao::todas() {
  std::lock_guard lk(mu_);
  return registros_;
}

std::vector<Injecao> Gravacao::esperar(std::size_t n, std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  // When limite runs out this returns whatever has arrived, even if that is fewer than n.
  cv_.wait_for(lk, limite, [&] { return registros_.size() >= n; });
  return registros_;
}

void Gravacao::reter() {
  std::lock_guard lk(mu_);
  retendo_ = true;
}

void Gravacao::soltar() {
  std::lock_guard lk(mu_);
  retendo_ = false;
  cv_.notify_all();
}

bool Gravacao::esperarRetido(std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, limite, [&] { return retido_; });
}

}  // namespace quorva::teste
