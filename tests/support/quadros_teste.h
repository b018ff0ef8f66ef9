// Reading back what the capture sends: screen-channel chunks and the JPEG they carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorva::teste {

struct Pedaco {
  std::uint32_t numero = 0;
  std::uint16_t indice = 0;
  std::uint16_t total = 0;
  std::vector<std::uint8_t> dados;
};

// The header fields and payload of one chunk; nothing when shorter than the header.
std::optional<Pedaco> lerPedaco(const std::vector<std::uint8_t>& mensagem);

// The frames in `mensagens`, in order of arrival of their first chunk; a frame counts only when
// its chunks 0 to total − 1 all arrived in order and agree on the total. `erro` gets the first
// inconsistency met.
struct QuadroRemontado {
  std::uint32_t numero = 0;
  std::vector<std::uint8_t> jpeg;
};
std::vector<QuadroRemontado> remontar(const std::vector<std::vector<std::uint8_t>>& mensagens, std::string& erro);

// A decoded JPEG as B, G, R, X.
struct ImagemDecodificada {
  int largura = 0;
  int altura = 0;
  std::vector<std::uint8_t> bgrx;
  bool progressivo = false;
};
std::optional<ImagemDecodificada> decodificarJpeg(const std::vector<std::uint8_t>& jpeg);

}  // namespace quorva::teste
