// Rate control of the video: once per second it sets fpsVideo between 2 and 15 from the viewers'
// receiver reports and the computer's processor load.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "screen/cpu.h"

namespace quorva {

// The link figures of one session, as read under muSessoes.
struct AmostraEnlace {
  bool hasTrack = false;
  std::int64_t rttMs = 0;
  std::int64_t rttBase = 0;
  std::int64_t perdaPct = 0;
  std::int64_t rrEm = 0;  // ms since 1970; 0 when no report arrived
};

struct Congestao {
  bool congestionada = false;
  bool fresca = false;  // at least one session with the track has a report at most 5000 ms old
  bool operator==(const Congestao&) const = default;
};

// congestionada over the sessions' figures at agoraMs (ms since 1970).
Congestao congestionada(std::span<const AmostraEnlace> sessoes, std::int64_t agoraMs);

// A change of the frame rate and why.
struct MudancaTaxa {
  std::int32_t de = 0;
  std::int32_t para = 0;
  std::string_view motivo;  // "internet congestionada", "processador do cliente acima de 92%", "conexão livre"
  bool operator==(const MudancaTaxa&) const = default;
};

// The rate-control state of the task, one step per tick; the clock is the caller's.
class ControleTaxa {
 public:
  // One tick at `agora`: with video inactive stores 15 in fps and changes nothing else; otherwise
  // applies the rules and stores the new rate in fps. Returns the change, if any.
  std::optional<MudancaTaxa> passo(std::chrono::steady_clock::time_point agora, bool videoAtivo, Congestao c,
                                   int cpu, std::atomic<std::int32_t>& fps);

 private:
  int cargaAlta_ = 0;
  std::optional<std::chrono::steady_clock::time_point> ultimaMudanca_;  // none: never held back
  std::optional<std::chrono::steady_clock::time_point> livreDesde_;
};

// What the rate-control task reads; all must outlive it.
struct FontesControleTaxa {
  std::function<bool()> videoActive;
  std::function<Congestao()> congestionada;  // takes muSessoes
  std::function<std::string()> piorRede;     // takes muSessoes
  std::function<void(std::string_view)> logQualidade;  // one line to the quality log
  FonteCpu& cpu;
  std::atomic<std::int32_t>& fpsVideo;
  std::chrono::milliseconds periodo{1000};
};

// controleTaxa: runs one step per period until parar, writing "vídeo: %d -> %d quadros/s (%s)" to
// the agent log and "quadros/s %d -> %d (%s) | %s cpu=%v" to the quality log on every change.
void controleTaxa(std::stop_token parar, const FontesControleTaxa& f);

}  // namespace quorva
