/*
 * Writes the status record as compact ordered JSON and builds the dated lines of its access
 * history.
 */
#include "signal/status.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

namespace quorva {

std::string jsonStatus(const Status& s) {
  nlohmann::ordered_json j;
  j["name"] = s.Name;
  j["id"] = s.ID;
  j["version"] = s.Version;
  j["brokers"] = s.Brokers;
  j["sessions"] = s.Sessions;
  // An empty history is written as null rather than as an empty array.
  j["history"] = s.History.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.History);
  j["updated"] = s.Updated;
  // A computer name that is not valid UTF-8 must not stop the status from being written.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::ostream& operator<<(std::ostream& os, const Status& s) { return os << jsonStatus(s); }

std::string entradaHistorico(std::chrono::system_clock::time_point quando, std::string_view evento) {
  const std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm tm{};
  // localtime_r fills tm in the local time zone; tm_mon runs from 0, hence the +1 below: 5 March
  // at 14:07 prints 05/03 14:07.
  localtime_r(&t, &tm);
  char carimbo[32];
  std::snprintf(carimbo, sizeof carimbo, "%02d/%02d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_hour, tm.tm_min);
  std::string entrada = carimbo;
  entrada += " \u2013 ";
  entrada += evento;
  return entrada;
}

}  // namespace quorva
