// The decrypted body: the input is the DEFLATE stream, sealed here so that every run reaches
// inflation and, when it inflates, the JSON reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "comum_fuzz.h"
#include "support/selagem_manual.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorva;
  const std::string selado = teste::envelopeManual(fuzz::kChave, fuzz::kNonce, std::span(dados, tamanho));
  auto m = open(fuzz::kChave, selado);
  if (m.ok()) fuzz::conferirIdaEVolta(*m);
  return 0;
}
