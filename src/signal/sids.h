// sidsVistos: the replay memory of signalling ids.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace quorva {

// Thread-safe; one per process.
class SidsVistos {
 public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  explicit SidsVistos(Relogio relogio = &std::chrono::steady_clock::now);

  // Whether sid was first seen less than 10 minutes ago; records it with the current time when it
  // was not. Expired ids are forgotten at every call.
  bool seenSid(const std::string& sid);

 private:
  using Instante = std::chrono::steady_clock::time_point;

  Relogio relogio_;
  std::mutex muSids_;
  std::unordered_set<std::string> sidsVistos_;
  // The same ids in the order they were recorded (oldest first), so that a sweep stops at the
  // first id still valid.
  std::deque<std::pair<Instante, std::string>> ordem_;
};

}  // namespace quorva
