// Bounded queues between tasks, and a queue with the one worker task that empties it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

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

// A bounded queue and the one thread that hands its items, in order, to tratar. The thread starts
// with the object and stays idle until something is queued. Stopping refuses new items, lets the
// item in hand finish and drops those still waiting; the destructor stops and joins.
// tratar runs on the worker thread only; what it throws ends the process like any uncaught fault.
template <class T>
class FilaComTarefa {
 public:
  FilaComTarefa(std::size_t capacidade, std::function<void(T&)> tratar)
      : fila_(capacidade), tratar_(std::move(tratar)), tarefa_([this](std::stop_token parada) { laco(parada); }) {}
  ~FilaComTarefa() { parar(); }
  FilaComTarefa(const FilaComTarefa&) = delete;
  FilaComTarefa& operator=(const FilaComTarefa&) = delete;

  std::size_t capacidade() const { return fila_.capacidade(); }
  bool oferecer(T&& item) { return fila_.oferecer(std::move(item)); }
  bool oferecerAte(T&& item, std::chrono::milliseconds espera) { return fila_.oferecerAte(std::move(item), espera); }

  // Returns at once; the worker ends after the item in hand.
  void pedirParada() {
    fila_.fechar();
    tarefa_.request_stop();
  }

  // pedirParada, then waits for the worker. Must not be called from the worker itself.
  void parar() {
    pedirParada();
    if (tarefa_.joinable()) tarefa_.join();
  }

 private:
  void laco(std::stop_token parada) {
    while (!parada.stop_requested()) {
      auto item = fila_.retirar(parada);
      if (!item) return;
      tratar_(*item);
    }
  }

  FilaLimitada<T> fila_;
  std::function<void(T&)> tratar_;
  std::jthread tarefa_;  // last: starts after the members it uses
};

// A queue of closures run one after another on one thread.
class FilaTrabalho : public FilaComTarefa<std::function<void()>> {
 public:
  explicit FilaTrabalho(std::size_t capacidade)
      : FilaComTarefa(capacidade, [](std::function<void()>& trabalho) { trabalho(); }) {}
};

}  // namespace quorva
