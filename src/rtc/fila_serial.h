// A queue of tasks run one at a time, in the order given, on a thread of its own.
//
// Lifecycle: built running; parar() stops it (tasks not yet started are dropped, the running one
// finishes); encerrar() stops it and waits for its thread; concluir() runs what is queued and then
// ends the thread. encerrar() and concluir() must be called from another thread than the queue's
// own. postar(), parar() and nestaFila() may be called from any thread, also from inside a task.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace quorva {

class FilaSerial {
 public:
  FilaSerial();
  // Ends the queue like encerrar(); on the queue's own thread it only stops it and lets the
  // thread finish on its own.
  ~FilaSerial();
  FilaSerial(const FilaSerial&) = delete;
  FilaSerial& operator=(const FilaSerial&) = delete;

  // Queues a task; false (the task is dropped) once the queue is stopped.
  bool postar(std::function<void()> tarefa);
  void parar();
  void encerrar();
  void concluir();
  // True on the queue's own thread.
  bool nestaFila() const;

 private:
  struct Estado;
  std::shared_ptr<Estado> e_;
  std::jthread t_;
};

}  // namespace quorva
