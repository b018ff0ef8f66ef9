// The technician console's side of the sealed signalling, written apart from the agent's code so
// that tests check one implementation against the other: the topic of a computer, and sealing and
// opening of message JSON (raw DEFLATE level 9, AES-256-GCM, nonce | ciphertext | tag, base64),
// the envelope itself being the one of selagem_manual.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorva::teste {

using ChaveConsole = std::array<unsigned char, 32>;

// "radiruzizo/v1/qrv" + first 30 hex of SHA-256("quorva-topic:" + id) + "/s".
std::string topicoConsole(std::string_view id);

// Seals the compact JSON text of msg exactly as given (member order included).
std::string selarConsole(const ChaveConsole& chave, const nlohmann::ordered_json& msg);
// Seals an already serialised JSON text.
std::string selarTextoConsole(const ChaveConsole& chave, std::string_view json);

// The JSON text inside a sealed text, or nothing when it does not open.
std::optional<std::string> abrirConsole(const ChaveConsole& chave, std::string_view selado);

}  // namespace quorva::teste
