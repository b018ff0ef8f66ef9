/*
 * Runs posted tasks in order on one worker thread that shares Estado with the queue through a
 * shared_ptr, so the state outlives a detached worker. Each task runs outside the lock, and any
 * exception it throws is logged. parar() drops pending tasks, while concluir() lets them drain.
 */
#include "rtc/fila_serial.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "base/registro.h"

namespace quorva {

struct FilaSerial::Estado {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> tarefas;
  bool aceitando = true;  // postar() takes tasks
  bool terminar = false;  // the thread ends once the queue is empty
  std::thread::id dono;
};

FilaSerial::FilaSerial() : e_(std::make_shared<Estado>()) {
  // Held until dono is set, so the worker cannot take its first task before nestaFila() can
  // recognise its thread.
  std::unique_lock l(e_->mu);
  t_ = std::jthread([e = e_] {
    try {
      for (;;) {
        std::function<void()> tarefa;
        {
          std::unique_lock l(e->mu);
          e->cv.wait(l, [&] { return !e->tarefas.empty() || e->terminar; });
          // An empty queue here means terminar is set, so the worker ends only once every queued
          // task has run.
          if (e->tarefas.empty()) return;
          tarefa = std::move(e->tarefas.front());
          e->tarefas.pop_front();
        }
        try {
          tarefa();
        } catch (const std::exception& x) {
          logar("rtc: tarefa falhou:", x.what());
        } catch (...) {
          logar("rtc: tarefa falhou");
        }
      }
    } catch (...) {
      // Only a failing lock gets here; the queue then simply ends.
    }
  });
  e_->dono = t_.get_id();
}

FilaSerial::~FilaSerial() {
  if (!t_.joinable()) return;
  // Joining its own thread would deadlock; the detached worker keeps Estado alive through its own
  // copy.
  if (nestaFila()) {
    parar();
    t_.detach();
  } else {
    encerrar();
  }
}

bool FilaSerial::postar(std::function<void()> tarefa) {
  {
    std::lock_guard l(e_->mu);
    if (!e_->aceitando) return false;
    e_->tarefas.push_back(std::move(tarefa));
  }
  e_->cv.notify_one();
  return true;
}

void FilaSerial::parar() {
  std::deque<std::function<void()>> descartadas;
  {
    std::lock_guard l(e_->mu);
    e_->aceitando = false;
    e_->terminar = true;
    descartadas.swap(e_->tarefas);
  }
  e_->cv.notify_one();
  // The dropped tasks are destroyed here, outside the lock: they may own anything.
}

void FilaSerial::encerrar() {
  parar();
  if (t_.joinable()) t_.join();
}

// Unlike parar(), this keeps queued tasks: the worker runs them all before it finds the queue
// empty and returns.
void FilaSerial::concluir() {
  {
    std::lock_guard l(e_->mu);
    e_->aceitando = false;
    e_->terminar = true;
  }
  e_->cv.notify_one();
  if (t_.joinable()) t_.join();
}

bool FilaSerial::nestaFila() const {
  std::lock_guard l(e_->mu);
  return std::this_thread::get_id() == e_->dono;
}

}  // namespace quorva
