// A counting semaphore that serves its waiters in the order they arrived, so that a steady stream
// of newcomers cannot keep an earlier waiter out for ever.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorva {

// Thread-safe. Every Vez must end before the semaphore is destroyed.
class SemaforoEmOrdem {
 public:
  explicit SemaforoEmOrdem(int vagas);
  SemaforoEmOrdem(const SemaforoEmOrdem&) = delete;
  SemaforoEmOrdem& operator=(const SemaforoEmOrdem&) = delete;

  // One turn, held until destroyed.
  class [[nodiscard]] Vez {
   public:
    explicit Vez(SemaforoEmOrdem& s) : s_(s) { s_.tomar(); }
    ~Vez() { s_.devolver(); }
    Vez(const Vez&) = delete;
    Vez& operator=(const Vez&) = delete;

   private:
    SemaforoEmOrdem& s_;
  };

  // Waits for a turn behind everyone who asked before.
  Vez esperarVez() { return Vez(*this); }

  int vagas() const { return vagas_; }
  // Callers waiting for a turn at this moment.
  int esperando() const;

 private:
  void tomar();
  void devolver();

  const int vagas_;
  mutable std::mutex mu_;
  std::condition_variable mudou_;
  std::uint64_t proximaSenha_ = 0;  // tickets handed out
  std::uint64_t devolvidas_ = 0;    // turns given back
};

}  // namespace quorva
