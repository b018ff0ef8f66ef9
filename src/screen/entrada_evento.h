// InputEvent: one input event of the screen channel, and filaEntrada, the queue that carries such
// events to the input task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <nlohmann/json_fwd.hpp>

#include "base/fila.h"

namespace quorva {

struct InputEvent {
  std::string T{};      // "t": m, d, u, w, kd, ku, blk
  double X = 0;         // "x": 0 left edge to 1 right edge of the streamed area
  double Y = 0;         // "y": 0 top edge to 1 bottom edge
  std::int64_t B = 0;   // "b": mouse button; for keys, 0 lets Key be typed directly
  double DY = 0;        // "dy": wheel, above 0 one notch toward the user
  std::string Key{};    // "k": the character the key produces
  std::int64_t Code = 0;  // "c": Windows virtual-key code
  bool On = false;      // "on": block (true) or unblock local input
  bool operator==(const InputEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const InputEvent& e);

inline constexpr std::size_t kCapacidadeFilaEntrada = 256;

// filaEntrada: written by every session's screen channel and by the block requests, read by the input
// task alone.
using FilaEntrada = FilaLimitada<InputEvent>;

// The event in a JSON object, or nothing when a member has the wrong type ("b" and "c" must be
// integers that fit in 64 bits). Absent and null members stay empty; unknown members are ignored.
std::optional<InputEvent> lerInputEvent(const nlohmann::json& o);

}  // namespace quorva
