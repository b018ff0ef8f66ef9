// The deadline of a session's connection: a session whose connection has not reached "connected"
// a given time after its answer went out is handed to aoVencer (which closes it). One thread for
// every session of the service, asleep until the earliest deadline.
//
// Threads: vigiar may be called from any thread. aoVencer runs on the watcher thread, one session
// at a time, outside every lock of this object. parar must not be called from aoVencer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "session/sessao.h"

namespace quorva {

class PrazoConexao {
 public:
  using AoVencer = std::function<void(const std::shared_ptr<Session>&)>;

  PrazoConexao(std::chrono::milliseconds prazo, AoVencer aoVencer);
  ~PrazoConexao() { parar(); }
  PrazoConexao(const PrazoConexao&) = delete;
  PrazoConexao& operator=(const PrazoConexao&) = delete;

  // Starts the session's deadline now. The session is not kept alive by it.
  void vigiar(const std::shared_ptr<Session>& s);
  // Ends the watcher, waiting for an aoVencer in progress; deadlines still pending are forgotten.
  void parar();

 private:
  using Relogio = std::chrono::steady_clock;

  void laco(std::stop_token parada);

  const std::chrono::milliseconds prazo_;
  AoVencer aoVencer_;
  std::mutex mu_;
  std::condition_variable_any mudou_;
  // Deadlines in the order they fall: all are the same time after their start.
  std::deque<std::pair<Relogio::time_point, std::weak_ptr<Session>>> prazos_;  // mu_
  std::jthread tarefa_;  // last: starts after the members it uses
};

}  // namespace quorva
