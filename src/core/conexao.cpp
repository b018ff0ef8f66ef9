#include "core/conexao.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"

namespace quorva {

std::string connString(const std::string& id, const std::string& key, const std::string& name,
                       const std::string& /*pw*/) {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["key"] = key;
  j["n"] = name;
  const std::string compacto = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return std::string(kPrefixoConexao) + base64Url(bytesDe(compacto));
}

}  // namespace quorva
