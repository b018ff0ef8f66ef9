// Reading members of a JSON object into typed fields, the way the wire formats of the panel expect:
// an absent or null member leaves the field alone, a member of another type fails the whole read.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quorva {

inline bool lerCampo(const nlohmann::json& o, const char* chave, std::string& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  campo = it->get<std::string>();
  return true;
}

inline bool lerCampo(const nlohmann::json& o, const char* chave, bool& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_boolean()) return false;
  campo = it->get<bool>();
  return true;
}

// Integers beyond the signed range parse as unsigned and do not fit; a fractional number is no
// integer.
inline bool lerCampo(const nlohmann::json& o, const char* chave, std::int64_t& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_number_integer()) return false;
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t{INT64_MAX}) return false;
  campo = it->get<std::int64_t>();
  return true;
}

inline bool lerCampo(const nlohmann::json& o, const char* chave, double& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  campo = it->get<double>();
  return true;
}

}  // namespace quorva
