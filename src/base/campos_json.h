// Reading members of a JSON object into typed fields, the way the wire formats of the panel expect:
// an absent or null member leaves the field alone, a member of another type fails the whole read.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quorva {

namespace detalhe {

// True when the member is absent or null (the field is left alone) or when aceita takes it (then it
// is stored); false for a member of another type.
template <class T, class Aceita>
bool lerMembro(const nlohmann::json& o, const char* chave, T& campo, Aceita aceita) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!aceita(*it)) return false;
  campo = it->template get<T>();
  return true;
}

}  // namespace detalhe

inline bool lerCampo(const nlohmann::json& o, const char* chave, std::string& campo) {
  return detalhe::lerMembro(o, chave, campo, [](const nlohmann::json& v) { return v.is_string(); });
}

inline bool lerCampo(const nlohmann::json& o, const char* chave, bool& campo) {
  return detalhe::lerMembro(o, chave, campo, [](const nlohmann::json& v) { return v.is_boolean(); });
}

// Integers beyond the signed range parse as unsigned and do not fit; a fractional number is no
// integer.
inline bool lerCampo(const nlohmann::json& o, const char* chave, std::int64_t& campo) {
  return detalhe::lerMembro(o, chave, campo, [](const nlohmann::json& v) {
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t{INT64_MAX});
  });
}

inline bool lerCampo(const nlohmann::json& o, const char* chave, double& campo) {
  return detalhe::lerMembro(o, chave, campo, [](const nlohmann::json& v) { return v.is_number(); });
}

}  // namespace quorva
