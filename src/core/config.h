// config.json: the computer's identity beside the executable.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "base/resultado.h"
#include "platform/protecao.h"

namespace quorva {

inline constexpr std::string_view kArquivoConfig = "config.json";

struct Config {
  std::string ID;    // "id": 16 lowercase hex characters
  std::string Key;   // "key": 32 bytes, standard base64 with padding
  std::string Name;  // "name": host name when installed
  std::string PW;    // "pw": hashPW of ID and the access password; empty means the default password
  bool operator==(const Config&) const = default;
};

// Never prints Key: test failures and logs must not carry the secret.
std::ostream& operator<<(std::ostream& os, const Config& c);

// Reads <pasta>/config.json. A missing or unreadable file, malformed JSON, a value that is not an
// object or a member of the wrong type is an error; unknown members are ignored, absent or null ones
// stay empty.
Resultado<Config> loadConfig(const std::filesystem::path& pasta);

// The file's text: two-space indentation, keys id, key, name, pw (pw left out when empty), no final
// line feed. Bytes that are not valid UTF-8 become U+FFFD.
std::string serializarConfig(const Config& c);

// Replaces <pasta>/config.json with the serialised record (mode 0600, never readable by others even
// for a moment), then asks protecao to restrict it; the outcome of that is not reported.
Erro gravarConfig(const std::filesystem::path& pasta, const Config& c, Protecao& protecao);

}  // namespace quorva
