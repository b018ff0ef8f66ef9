// Work that must run at a later time without holding the caller: one thread of its own, a bounded
// number of pending items.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quorva {

// agendar may be called from any thread, also from an item. Items run one at a time on the timer's
// thread, in order of their time (equal times in the order they were scheduled); an item must not
// block, since every later item waits for it. What an item throws is logged and dropped. The owner
// destroys the timer before anything its items use: the destructor stops the thread after the item
// running at that moment, and items not yet due are dropped unrun.
class Temporizador {
 public:
  using Relogio = std::chrono::steady_clock;

  explicit Temporizador(std::size_t capacidade);
  ~Temporizador();
  Temporizador(const Temporizador&) = delete;
  Temporizador& operator=(const Temporizador&) = delete;

  // Schedules f for quando (at once when that has passed). False, with f dropped, when capacidade
  // items are already pending.
  bool agendar(Relogio::time_point quando, std::function<void()> f);

  // Items scheduled and not yet started.
  std::size_t pendentes() const;

 private:
  void rodar(std::stop_token parar);

  const std::size_t capacidade_;
  mutable std::mutex mu_;
  std::condition_variable_any mudou_;
  std::multimap<Relogio::time_point, std::function<void()>> itens_;
  std::jthread fio_;  // last: stopped and joined before the members it uses go
};

}  // namespace quorva
