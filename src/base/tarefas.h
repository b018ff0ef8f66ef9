// Tasks started on their own thread and owned by an object: the owner's destructor asks them to stop
// and waits for them, so no task outlives what it uses.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quorva {

// Waits the period, cut short by a stop request. Returns whether stop was requested.
bool dormirOuParar(std::stop_token parar, std::chrono::milliseconds periodo);

// Waits until stop is requested.
void esperarParada(std::stop_token parar);

class Tarefas {
 public:
  Tarefas() = default;
  ~Tarefas() { pararTodas(); }
  Tarefas(const Tarefas&) = delete;
  Tarefas& operator=(const Tarefas&) = delete;

  // Runs f on a thread of its own. Finished tasks are forgotten at the next start. Does nothing once
  // pararTodas has begun.
  void iniciar(std::function<void(std::stop_token)> f);

  // Requests every task to stop and waits for all of them.
  void pararTodas();

  // Threads kept: the running tasks and those finished since the last start.
  std::size_t guardadas();

 private:
  struct Tarefa {
    std::jthread fio;
    std::shared_ptr<std::atomic<bool>> terminou = std::make_shared<std::atomic<bool>>(false);
  };

  std::mutex mu_;
  std::list<Tarefa> tarefas_;
  bool parando_ = false;
};

}  // namespace quorva
