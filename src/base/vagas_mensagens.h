// vagasMensagens: the counting limiter of the incoming messages being handled.
#pragma once

#include <atomic>


namespace quorva {

// Incoming broker messages handled at once; further ones are dropped.
inline constexpr int kVagasMensagens = 8;

// Thread-safe; created once at start-up and shared by everything that takes in messages.
class VagasMensagens {
 public:
  explicit VagasMensagens(int total = kVagasMensagens);
  VagasMensagens(const VagasMensagens&) = delete;
  VagasMensagens& operator=(const VagasMensagens&) = delete;

  // Takes a slot if one is free; never waits.
  bool tentarTomar();
  // Gives back a slot taken with tentarTomar.
  void devolver();

  int total() const { return total_; }
  int livres() const { return livres_.load(std::memory_order_acquire); }

 private:
  const int total_;
  std::atomic<int> livres_;
};

}  // namespace quorva
