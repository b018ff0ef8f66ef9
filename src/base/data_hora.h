// Local date and time stamps of the log lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorva {

// "2026-12-16 09:05:03" with separadorData '-', "2026/12/16 09:05:03" with '/', in local time.
std::string carimboLocal(char separadorData,
                         std::chrono::system_clock::time_point quando = std::chrono::system_clock::now());

// A duration the way log lines show it: "0s", "850ms", "1.234s", "2m5.5s", "1h0m0s".
std::string textoDuracao(std::chrono::milliseconds d);

// Milliseconds since 1970-01-01 UTC.
std::int64_t agoraMs();

}  // namespace quorva
