// sidsVistos: the replay memory of signalling ids.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_set>
#include <utility>

#include "signal/limites_entrada.h"

namespace quorva {

enum class RegistroSid {
  novo,       // recorded now
  visto,      // first seen less than 10 minutes ago: a replay
  semEspaco,  // not seen, but the memory is full: not recorded
};
std::ostream& operator<<(std::ostream& os, RegistroSid r);

// Thread-safe; one per process. Holds at most `capacidade` ids: a key holder sending new ids
// without end cannot make it grow past that.
class SidsVistos {
 public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  explicit SidsVistos(Relogio relogio = &std::chrono::steady_clock::now,
                      std::size_t capacidade = kMaximoSidsLembrados);

  // seenSid: visto when sid was first seen less than 10 minutes ago; otherwise records it with the
  // current time (novo), or, when the memory is full, leaves it out (semEspaco). Expired ids are
  // forgotten at every call. The first semEspaco of a burst is logged; the next notice waits until
  // the memory has emptied to half.
  RegistroSid seenSid(const std::string& sid);

  std::size_t lembrados() const;

 private:
  using Instante = std::chrono::steady_clock::time_point;

  const Relogio relogio_;
  const std::size_t capacidade_;
  mutable std::mutex muSids_;
  std::unordered_set<std::string> sidsVistos_;
  // The same ids (pointing into the set, whose elements never move) in the order they were
  // recorded, oldest first, so that a sweep stops at the first id still valid.
  std::deque<std::pair<Instante, const std::string*>> ordem_;
  bool cheiaAvisada_ = false;
};

}  // namespace quorva
