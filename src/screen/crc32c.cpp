#include "screen/crc32c.h"

#include <array>
#include <cstring>

namespace quorva {
namespace {

using Tabelas = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tabelas criarTabelas() {
  Tabelas t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    t[0][n] = c;
  }
  for (std::uint32_t n = 0; n < 256; ++n) {
    for (std::size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  }
  return t;
}

constexpr Tabelas kTabelas = criarTabelas();

}  // namespace

// Slicing-by-8: eight bytes per step through eight tables.
std::uint32_t crc32cTabela(std::uint32_t crc, std::span<const std::uint8_t> dados) {
  const std::uint8_t* p = dados.data();
  std::size_t n = dados.size();
  std::uint32_t c = ~crc;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t baixo;
    std::uint32_t alto;
    std::memcpy(&baixo, p, 4);
    std::memcpy(&alto, p + 4, 4);
    baixo ^= c;
    c = kTabelas[7][baixo & 0xFF] ^ kTabelas[6][(baixo >> 8) & 0xFF] ^ kTabelas[5][(baixo >> 16) & 0xFF] ^
        kTabelas[4][baixo >> 24] ^ kTabelas[3][alto & 0xFF] ^ kTabelas[2][(alto >> 8) & 0xFF] ^
        kTabelas[1][(alto >> 16) & 0xFF] ^ kTabelas[0][alto >> 24];
  }
  for (; n != 0; --n, ++p) c = (c >> 8) ^ kTabelas[0][(c ^ *p) & 0xFF];
  return ~c;
}

std::uint32_t crc32c(std::uint32_t crc, std::span<const std::uint8_t> dados) {
  using Funcao = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>);
  static const Funcao escolhida = crc32cSse42Disponivel() ? crc32cSse42 : crc32cTabela;
  return escolhida(crc, dados);
}

}  // namespace quorva
