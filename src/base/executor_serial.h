// Tasks run one at a time, in the order given, on a thread of the executor's own: the one way work
// for one object is serialised (a connection's callbacks, the desktop task, the teardown thread).
//
// Lifecycle: built running; parar() stops it (tasks not yet started are dropped, the running one
// finishes); encerrar() stops it and waits for its thread; concluir() runs what is queued and then
// ends the thread. encerrar() and concluir() must be called from another thread than the
// executor's own. Every other method may be called from any thread, also from inside a task.
//
// Bound: with a limit, postar() refuses a task while that many wait (the running one not counted),
// and aoTransbordar (when set) is told on the posting thread. An executor that carries an ordered
// stream (a connection's incoming messages) is built with AoEncher::recusarDaiEmDiante: once one
// task was refused, every later postar() is refused too, since a stream with a hole in it must not
// go on. postarSempre() ignores the limit, for
// the few events that must never be lost (a connection's state changes); nothing else may use it
// for work that an outside party can make arbitrarily frequent.
//
// Faults: what a task throws is caught and logged as "<nome>: tarefa falhou: <what>"; the executor
// goes on with the next task.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quorva {

class ExecutorSerial {
 public:
  using Tarefa = std::function<void()>;
  enum class AoEncher { recusarTarefa, recusarDaiEmDiante };

  explicit ExecutorSerial(std::string nome, std::optional<std::size_t> limite = std::nullopt,
                          AoEncher aoEncher = AoEncher::recusarTarefa);
  // Ends the executor like encerrar(); on its own thread it only stops it and lets the thread finish
  // on its own.
  ~ExecutorSerial();
  ExecutorSerial(const ExecutorSerial&) = delete;
  ExecutorSerial& operator=(const ExecutorSerial&) = delete;

  // Called (on the posting thread, outside any lock) whenever postar() refuses a task for the limit.
  // Set it before tasks are posted.
  void aoTransbordar(std::function<void()> f);

  // Queues a task; false (the task is dropped) once stopped or while the limit is reached (or ever
  // after, with AoEncher::recusarDaiEmDiante).
  bool postar(Tarefa tarefa);
  // As postar, waiting at most espera for room.
  bool postarAte(Tarefa tarefa, std::chrono::milliseconds espera);
  // Queues a task whatever the limit; false only once stopped.
  bool postarSempre(Tarefa tarefa);

  void parar();
  void encerrar();
  void concluir();
  // True on the executor's own thread.
  bool nestaFila() const;
  std::optional<std::size_t> limite() const { return limite_; }

 private:
  struct Estado;
  const std::optional<std::size_t> limite_;
  const AoEncher aoEncher_;
  std::shared_ptr<Estado> e_;
  std::jthread t_;
};

}  // namespace quorva
