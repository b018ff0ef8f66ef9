// The record of status.json, which the tray and the service read to learn the agent's state, and
// the entries of its access history.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/versao.h"

namespace quorva {

struct Status {
  std::string Name;                  // "name": Name of the configuration in force
  std::string ID;                    // "id"
  std::string Version{kVersao};  // "version"
  std::int64_t Brokers = 0;          // "brokers": broker connections open now
  std::int64_t Sessions = 0;         // "sessions": live sessions with an open channel
  std::vector<std::string> History;  // "history": newest first; null when empty
  std::int64_t Updated = 0;          // "updated": seconds since 1970 UTC
  bool operator==(const Status&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Status& s);

// Compact JSON, members in the order of the record, no final line feed.
std::string jsonStatus(const Status& s);

// "DD/MM HH:MM – evento" in local time (the separator is space, U+2013, space).
std::string entradaHistorico(std::chrono::system_clock::time_point quando, std::string_view evento);

}  // namespace quorva
