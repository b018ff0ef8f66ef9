/*
 * Runs owned tasks, each on a jthread that sets its entry's shared flag when the task returns, so
 * iniciar can drop finished entries under the lock. pararTodas blocks further starts, takes the
 * list out and requests stop on each thread; destroying that list joins them.
 */
#include "base/tarefas.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quorva {

bool dormirOuParar(std::stop_token parar, std::chrono::milliseconds periodo) {
  std::mutex mu;
  std::condition_variable_any espera;
  std::unique_lock trava(mu);
  // The predicate is always false, so only the period running out or a stop request ends the wait.
  espera.wait_for(trava, parar, periodo, [] { return false; });
  return parar.stop_requested();
}

void esperarParada(std::stop_token parar) {
  std::mutex mu;
  std::condition_variable_any espera;
  std::unique_lock trava(mu);
  espera.wait(trava, parar, [] { return false; });
}

void Tarefas::iniciar(std::function<void(std::stop_token)> f) {
  std::lock_guard lk(mu_);
  if (parando_) return;
  tarefas_.remove_if([](Tarefa& t) { return t.terminou->load(std::memory_order_acquire); });
  Tarefa& t = tarefas_.emplace_back();
  t.fio = std::jthread([f = std::move(f), terminou = t.terminou](std::stop_token parar) {
    f(parar);
    terminou->store(true, std::memory_order_release);
  });
}

std::size_t Tarefas::guardadas() {
  std::lock_guard lk(mu_);
  return tarefas_.size();
}

void Tarefas::pararTodas() {
  std::list<Tarefa> todas;
  {
    std::lock_guard lk(mu_);
    parando_ = true;
    todas.swap(tarefas_);
  }
  for (auto& t : todas) t.fio.request_stop();
  // jthread joins on destruction.
}

}  // namespace quorva
