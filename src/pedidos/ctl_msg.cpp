/*
 * Turns one control-channel text into a ctlMsg. The text's structure is first checked against
 * kLimitesTextoCtl. It is then parsed without exceptions, and each known member is read into its
 * field by the ler overload that matches the field's type. A single member of the wrong shape
 * rejects the whole request.
 */
#include "pedidos/ctl_msg.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "base/campos_json.h"
#include "base/estrutura_json.h"

namespace quorva {
namespace {

using nlohmann::json;

// Each reader leaves the field alone for an absent or null member and fails on a wrong type.
template <class T>
bool ler(const json& o, const char* chave, T& campo) {
  // Field types without an overload below go to the shared lerCampo.
  return lerCampo(o, chave, campo);
}

bool ler(const json& o, const char* chave, std::uint32_t& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  // is_number_unsigned is false for negative and fractional numbers, so "r":-1 and "r":1.5 fail
  // here; 4294967296 passes this test and fails the range check below.
  if (!it->is_number_unsigned()) return false;
  const auto v = it->get<std::uint64_t>();
  if (v > std::numeric_limits<std::uint32_t>::max()) return false;
  campo = static_cast<std::uint32_t>(v);
  return true;
}

bool ler(const json& o, const char* chave, std::vector<std::string>& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  // One non-string element, as in ["a",1], fails the whole list and with it the request.
  for (const auto& e : *it) {
    if (!e.is_string()) return false;
    campo.push_back(e.get<std::string>());
  }
  return true;
}

bool ler(const json& o, const char* chave, std::vector<std::array<double, 2>>& campo) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const auto& par : *it) {
    // Each point must be exactly two numbers: [[1,2],[3,4]] gives two points, while [[1,2,3]] or
    // [[1,"2"]] fails.
    if (!par.is_array() || par.size() != 2 || !par[0].is_number() || !par[1].is_number()) return false;
    campo.push_back({par[0].get<double>(), par[1].get<double>()});
  }
  return true;
}

}  // namespace

std::optional<ctlMsg> lerCtlMsg(std::string_view texto) {
  if (!dentroDosLimites(texto, kLimitesTextoCtl)) return std::nullopt;
  // With allow_exceptions false, bad JSON yields a discarded value instead of throwing.
  const json o = json::parse(texto, nullptr, false);
  if (o.is_discarded() || !o.is_object()) return std::nullopt;
  ctlMsg m;
  // && stops at the first member that fails, so later members are not read.
  const bool ok = ler(o, "t", m.T) && ler(o, "r", m.R) && ler(o, "p", m.P) && ler(o, "cur", m.Cur) &&
                  ler(o, "nova", m.Nova) && ler(o, "off", m.Off) && ler(o, "size", m.Size) && ler(o, "i", m.I) &&
                  ler(o, "pid", m.PID) && ler(o, "n", m.N) && ler(o, "a", m.A) && ler(o, "m", m.Modo) &&
                  ler(o, "on", m.On) && ler(o, "from", m.From) && ler(o, "paths", m.Paths) &&
                  ler(o, "text", m.Text) && ler(o, "pts", m.Pts) && ler(o, "dest", m.Dest) &&
                  ler(o, "pasta", m.Pasta) && ler(o, "fc", m.FC) && ler(o, "q", m.Q);
  if (!ok) return std::nullopt;
  return m;
}

}  // namespace quorva
