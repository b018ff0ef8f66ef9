// Shared by the envelope fuzzers: the fixed key and nonce, and the checks made on every message
// that opens.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "signal/envelope.h"

namespace quorva::fuzz {

inline const ChaveComputador kChave = [] {
  ChaveComputador k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(i * 7 + 1);
  return k;
}();

inline constexpr unsigned char kNonce[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};

[[noreturn]] inline void falhar(const char* porque) {
  std::fprintf(stderr, "falha de propriedade: %s\n", porque);
  std::abort();
}

// A message that opened seals again and opens to the same fields.
inline void conferirIdaEVolta(const Msg& m) {
  auto selado = seal(kChave, m);
  if (!selado.ok()) falhar("seal de uma mensagem aberta falhou");
  auto de_novo = open(kChave, *selado);
  if (!de_novo.ok()) falhar("a mensagem selada de novo não abre");
  if (!(*de_novo == m)) falhar("a mensagem selada de novo mudou");
}

}  // namespace quorva::fuzz
