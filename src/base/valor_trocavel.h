// A value that is replaced as a whole while other threads read it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace quorva {

// Readers get a shared_ptr to an immutable snapshot: they see the old or the new value, never a
// mixture, and keep using their snapshot after a replacement. The internal lock is held only to copy
// or swap one pointer, never while a value is built, compared or destroyed.
//
// Not std::atomic<std::shared_ptr>: libstdc++ 12 releases that type's internal spin lock in load()
// with relaxed ordering, which ThreadSanitizer rightly reports as a race with store(). That type is
// not lock-free in libstdc++ either, so a plain mutex costs nothing extra.
template <class T>
class ValorTrocavel {
 public:
  explicit ValorTrocavel(std::shared_ptr<const T> inicial) : valor_(std::move(inicial)) {}

  std::shared_ptr<const T> ler() const {
    std::lock_guard lk(mu_);
    return valor_;
  }

  void trocar(std::shared_ptr<const T> novo) {
    {
      std::lock_guard lk(mu_);
      valor_.swap(novo);
    }
    // novo now holds the old value, released here outside the lock.
  }

 private:
  mutable std::mutex mu_;
  std::shared_ptr<const T> valor_;
};

}  // namespace quorva
