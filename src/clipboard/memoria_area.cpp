#include "clipboard/memoria_area.h"

namespace quorva {

std::int64_t agoraUnixNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace quorva
