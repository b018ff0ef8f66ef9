/*
 * Keeps scheduled functions in a multimap ordered by due time, served by one thread that sleeps
 * until the earliest is due, a new item arrives or stop is requested. Each item runs with the lock
 * released, so it may call agendar.
 */
#include "base/temporizador.h"

#include <exception>
#include <utility>

#include "base/registro.h"

namespace quorva {

Temporizador::Temporizador(std::size_t capacidade)
    : capacidade_(capacidade), fio_([this](std::stop_token parar) { rodar(parar); }) {}

Temporizador::~Temporizador() {
  fio_.request_stop();
  fio_.join();
}

bool Temporizador::agendar(Relogio::time_point quando, std::function<void()> f) {
  {
    std::lock_guard lk(mu_);
    if (itens_.size() >= capacidade_) return false;
    itens_.emplace(quando, std::move(f));
  }
  mudou_.notify_one();
  return true;
}

std::size_t Temporizador::pendentes() const {
  std::lock_guard lk(mu_);
  return itens_.size();
}

void Temporizador::rodar(std::stop_token parar) {
  std::unique_lock lk(mu_);
  while (!parar.stop_requested()) {
    if (itens_.empty()) {
      mudou_.wait(lk, parar, [this] { return !itens_.empty(); });
      continue;
    }
    const auto quando = itens_.begin()->first;
    // Waits until quando unless an earlier item is inserted first; either way the loop re-reads
    // the front.
    if (Relogio::now() < quando) {
      // Woken early by a new item (maybe due sooner) or by the stop request.
      mudou_.wait_until(lk, parar, quando, [this, quando] { return itens_.begin()->first < quando; });
      continue;
    }
    // Removed before unlocking, so pendentes no longer counts it while it runs.
    auto f = std::move(itens_.begin()->second);
    itens_.erase(itens_.begin());
    lk.unlock();
    try {
      f();
    } catch (const std::exception& e) {
      logar("falha em tarefa agendada:", e.what());
    } catch (...) {
      logar("falha em tarefa agendada");
    }
    f = nullptr;  // whatever the item holds goes outside the lock
    lk.lock();
  }
}

}  // namespace quorva
