// What the clipboard sync last announced or wrote, shared by every session of the process, so that
// one session's write is not announced back to it or to another, and one copy is announced once.
//
// Threads: every member may be read and written from any thread without a lock; the values are
// independent, and a race between two announcements at worst repeats one, which is harmless.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/valor_trocavel.h"

namespace quorva {

// Unix time in nanoseconds.
std::int64_t agoraUnixNs();

class MemoriaAreaTransf {
 public:
  using Relogio = std::function<std::int64_t()>;

  // relogio gives Unix nanoseconds; tests pass their own.
  explicit MemoriaAreaTransf(Relogio relogio = agoraUnixNs) : relogio_(std::move(relogio)) {}
  MemoriaAreaTransf(const MemoriaAreaTransf&) = delete;
  MemoriaAreaTransf& operator=(const MemoriaAreaTransf&) = delete;

  std::int64_t agora() const { return relogio_(); }
  // Whether less than d has passed since the instant desde (Unix nanoseconds).
  bool dentroDe(std::int64_t desde, std::chrono::nanoseconds d) const { return agora() - desde < d.count(); }

  // The last text announced to a technician or written on one's behalf.
  ValorTrocavel<std::string> ultimoTexto{std::make_shared<const std::string>()};
  // Fingerprint of the last announced file list and when it went out.
  std::atomic<std::uint64_t> ultimaLista{0};
  std::atomic<std::int64_t> ultimaListaEm{0};
  // When the agent last wrote the clipboard successfully (text or files); 0 before that.
  std::atomic<std::int64_t> ultimaEscrita{0};

 private:
  const Relogio relogio_;
};

}  // namespace quorva
