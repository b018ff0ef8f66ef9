// Writes the seed corpora of the envelope fuzzers into <pasta>/open, <pasta>/open_deflate and
// <pasta>/open_json. Envelopes get fresh nonces, so each run gives different (equally valid) files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comum_fuzz.h"
#include "base/base64.h"
#include "support/selagem_manual.h"

namespace {

using quorva::Msg;

// The file is truncated, so a rerun overwrites the old seeds; any open or write failure ends the
// program with status 1.
void gravar(const std::filesystem::path& arquivo, const void* dados, std::size_t tamanho) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));
  if (!f) {
    std::fprintf(stderr, "não foi possível gravar %s\n", arquivo.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <pasta do corpus>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path raiz = argv[1];
  // All three folders exist before any seed is written, and folders that already exist are kept.
  for (const char* sub : {"open", "open_deflate", "open_json"}) std::filesystem::create_directories(raiz / sub);

  const std::string sdp =
      "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0\r\n"
      "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n"
      "a=candidate:1 1 udp 2122260223 192.168.1.20 54321 typ host\r\na=ice-ufrag:abcd\r\n"
      "a=ice-pwd:0123456789abcdefghijklmn\r\na=fingerprint:sha-256 AB:CD:EF:01:23:45\r\n"
      "a=setup:actpass\r\na=mid:0\r\na=sctp-port:5000\r\n";
  // The empty Msg gives a seed with every field at its default, and "denied" gives one with a
  // negative timestamp.
  const std::vector<Msg> mensagens = {
      Msg{"offer", "v", "sid-1", 1765880000123, sdp, "Técnico", "senha"},
      Msg{"answer", "a", "sid-1", 1765880000456, sdp, "", ""},
      Msg{"denied", "a", "sid-2", -1, "", "", ""},
      Msg{},
  };
  // These texts go only through semente: the first has an unknown nested member and the largest
  // int64 timestamp, the second a fractional ts, the third a top-level array.
  const std::vector<std::string> jsonsExtras = {
      R"({"t":"offer","extra":{"a":[1,2,{"b":null}]},"ts":9223372036854775807,"name":"Jo\u00e3o"})",
      R"({"ts":1.5})",
      R"([1,"x",null])",
  };

  int i = 0;
  // Each seed is written under the same name in three folders: the raw JSON, its level-9 DEFLATE
  // body, and that body sealed with the fixed nonce.
  auto semente = [&](const std::string& json) {
    const std::string nome = "semente-" + std::to_string(i++);
    const auto corpo = quorva::teste::deflateBruto(quorva::bytesDe(json), 9);
    gravar(raiz / "open_json" / nome, json.data(), json.size());
    gravar(raiz / "open_deflate" / nome, corpo.data(), corpo.size());
    const std::string selado = quorva::teste::envelopeManual(quorva::fuzz::kChave, quorva::fuzz::kNonce, corpo);
    gravar(raiz / "open" / nome, selado.data(), selado.size());
  };
  for (const Msg& m : mensagens) {
    semente(quorva::jsonMsg(m));
    auto selado = quorva::seal(quorva::fuzz::kChave, m);
    if (!selado.ok()) {
      std::fprintf(stderr, "seal: %s\n", selado.falha().texto.c_str());
      return 1;
    }
    // i has already been advanced by semente, so the first message yields semente-0 and selado-1.
    gravar(raiz / "open" / ("selado-" + std::to_string(i)), selado->data(), selado->size());
  }
  for (const auto& json : jsonsExtras) semente(json);
  return 0;
}
