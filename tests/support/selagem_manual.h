// Envelopes built and taken apart with direct OpenSSL and zlib calls, independent of the agent's
// own code, so that sealing and opening are checked against a second implementation. The
// console stand-in of the tests seals and opens through these too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorva::teste {

// The 32-byte AES-256 key of a computer.
using ChaveManual = std::span<const unsigned char, 32>;

// Raw DEFLATE (no header) of the bytes at the given level.
std::vector<unsigned char> deflateBruto(std::span<const unsigned char> dados, int nivel = 9);
// Whole raw DEFLATE stream inflated without any limit; empty when the stream is broken.
std::optional<std::string> inflateBruto(std::span<const unsigned char> comprimido);

// base64(nonce | AES-256-GCM(claro) | tag); the nonce must be 12 bytes.
std::string envelopeManual(ChaveManual chave, std::span<const unsigned char> nonce,
                           std::span<const unsigned char> claro);
// The decrypted (still compressed) body of an envelope; empty when it is not padded base64 of at
// least nonce and tag, or does not authenticate.
std::optional<std::vector<unsigned char>> abrirManual(ChaveManual chave, std::string_view selado);

}  // namespace quorva::teste
