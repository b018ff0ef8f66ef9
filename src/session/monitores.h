// The displays as the "info" message lists them.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/telas.h"

namespace quorva {

// One display: index from 0, top-left corner in virtual-screen pixels, size in pixels.
struct MonInfo {
  int i = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
  bool operator==(const MonInfo&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MonInfo& m);

// {"h","i","w","x","y"}
void to_json(nlohmann::json& j, const MonInfo& m);

// One MonInfo per active display, in the system's enumeration order.
std::vector<MonInfo> monitors(Telas& telas);

}  // namespace quorva
