// config.json: the computer's identity beside the executable.
#pragma once

#include <filesystem>
#include <string>

#include "core/resultado.h"
#include "platform/protecao.h"

namespace quorva {

struct Config {
  std::string ID;    // "id": 16 lowercase hex characters
  std::string Key;   // "key": 32 bytes, standard base64 with padding
  std::string Name;  // "name": host name when installed
  std::string PW;    // "pw": hashPW of ID and the access password; empty means the default password
  bool operator==(const Config&) const = default;
};

// Reads <pasta>/config.json. A missing or unreadable file, malformed JSON or a member of the wrong
// type is an error; unknown members are ignored, absent ones stay empty.
Resultado<Config> loadConfig(const std::filesystem::path& pasta);

// Serialises the record with two-space indentation, keys id, key, name, pw (pw left out when empty),
// no final line feed.
std::string serializarConfig(const Config& c);

// Writes <pasta>/config.json (mode 0600), replacing its content, then protects it; the outcome of the
// protection is not reported.
Erro gravarConfig(const std::filesystem::path& pasta, const Config& c, Protecao& protecao);

}  // namespace quorva
