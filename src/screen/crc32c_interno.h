// What the two CRC-32C implementations share: the polynomial and the GF(2) arithmetic that moves a
// CRC state past a run of zero bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorva::crc32c_detalhe {

inline constexpr std::uint32_t kPolinomio = 0x82F63B78u;

// a × b modulo the polynomial, both in the reflected bit order.
constexpr std::uint32_t multiplicar(std::uint32_t a, std::uint32_t b) {
  std::uint32_t m = 1u << 31;
  std::uint32_t p = 0;
  for (;;) {
    if (a & m) {
      p ^= b;
      if ((a & (m - 1)) == 0) break;
    }
    m >>= 1;
    b = (b & 1) ? (b >> 1) ^ kPolinomio : b >> 1;
  }
  return p;
}

// x^(8 × bytes) modulo the polynomial: the operator that appends `bytes` zero bytes to a state.
constexpr std::uint32_t potenciaZeros(std::size_t bytes) {
  std::uint32_t resultado = 1u << 31;  // x^0
  std::uint32_t quadrado = 1u << 23;   // x^8
  while (bytes != 0) {
    if (bytes & 1) resultado = multiplicar(quadrado, resultado);
    quadrado = multiplicar(quadrado, quadrado);
    bytes >>= 1;
  }
  return resultado;
}

// Appending a fixed number of zero bytes as four table look-ups, one per byte of the state.
struct Deslocamento {
  std::array<std::array<std::uint32_t, 256>, 4> t{};
  constexpr explicit Deslocamento(std::size_t bytes) {
    const std::uint32_t op = potenciaZeros(bytes);
    for (std::uint32_t k = 0; k < 4; ++k) {
      for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = multiplicar(op, b << (8 * k));
    }
  }
  std::uint32_t operator()(std::uint32_t estado) const {
    return t[0][estado & 0xFF] ^ t[1][(estado >> 8) & 0xFF] ^ t[2][(estado >> 16) & 0xFF] ^ t[3][estado >> 24];
  }
};

}  // namespace quorva::crc32c_detalhe
