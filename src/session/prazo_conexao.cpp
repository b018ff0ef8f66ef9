#include "session/prazo_conexao.h"

namespace quorva {

PrazoConexao::PrazoConexao(std::chrono::milliseconds prazo, AoVencer aoVencer)
    : prazo_(prazo), aoVencer_(std::move(aoVencer)), tarefa_([this](std::stop_token p) { laco(std::move(p)); }) {}

void PrazoConexao::vigiar(const std::shared_ptr<Session>& s) {
  {
    std::lock_guard lk(mu_);
    prazos_.emplace_back(Relogio::now() + prazo_, s);
  }
  mudou_.notify_one();
}

void PrazoConexao::parar() {
  tarefa_.request_stop();
  if (tarefa_.joinable()) tarefa_.join();
}

void PrazoConexao::laco(std::stop_token parada) {
  std::unique_lock lk(mu_);
  while (!parada.stop_requested()) {
    if (prazos_.empty()) {
      mudou_.wait(lk, parada, [&] { return !prazos_.empty(); });
      continue;
    }
    const auto vence = prazos_.front().first;
    mudou_.wait_until(lk, parada, vence, [] { return false; });
    if (parada.stop_requested()) return;
    std::shared_ptr<Session> s = prazos_.front().second.lock();
    prazos_.pop_front();
    if (!s || s->conectou.load()) continue;
    lk.unlock();
    aoVencer_(s);
    s.reset();  // a session's last reference may go here: never under the lock
    lk.lock();
  }
}

}  // namespace quorva
