// Bounded queues between tasks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace quorva {

// A FIFO that never holds more than its capacity. Producers choose between failing at once and
// waiting a bounded time for room; nothing waits for ever on a full queue. Once closed it accepts
// nothing more. Any number of threads may offer and take.
template <class T>
class FilaLimitada {
 public:
  explicit FilaLimitada(std::size_t capacidade) : capacidade_(capacidade) {}
  FilaLimitada(const FilaLimitada&) = delete;
  FilaLimitada& operator=(const FilaLimitada&) = delete;

  std::size_t capacidade() const { return capacidade_; }

  std::size_t tamanho() const {
    std::lock_guard lk(mu_);
    return itens_.size();
  }

  // Queues the item when there is room. On false (full or closed) the item is left untouched.
  bool oferecer(T&& item) {
    {
      std::lock_guard lk(mu_);
      if (fechada_ || itens_.size() >= capacidade_) return false;
      itens_.push_back(std::move(item));
    }
    temItem_.notify_one();
    return true;
  }

  // As oferecer, waiting at most espera for room.
  bool oferecerAte(T&& item, std::chrono::milliseconds espera) {
    {
      std::unique_lock lk(mu_);
      if (!temVaga_.wait_for(lk, espera, [&] { return fechada_ || itens_.size() < capacidade_; })) return false;
      if (fechada_) return false;
      itens_.push_back(std::move(item));
    }
    temItem_.notify_one();
    return true;
  }

  // The oldest item; waits for one. Empty when stop is requested or the queue is closed and empty.
  std::optional<T> retirar(std::stop_token parada) {
    std::optional<T> item;
    {
      std::unique_lock lk(mu_);
      if (!temItem_.wait(lk, parada, [&] { return fechada_ || !itens_.empty(); })) return std::nullopt;
      if (itens_.empty()) return std::nullopt;
      item.emplace(std::move(itens_.front()));
      itens_.pop_front();
    }
    temVaga_.notify_one();
    return item;
  }

  // Refuses further offers and wakes every waiter. Items already queued can still be taken.
  void fechar() {
    {
      std::lock_guard lk(mu_);
      fechada_ = true;
    }
    temItem_.notify_all();
    temVaga_.notify_all();
  }

 private:
  const std::size_t capacidade_;
  mutable std::mutex mu_;
  std::condition_variable_any temItem_;
  std::condition_variable temVaga_;
  std::deque<T> itens_;  // mu_
  bool fechada_ = false;  // mu_
};

}  // namespace quorva
