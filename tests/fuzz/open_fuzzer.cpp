// The whole wire text: base64, length checks, GCM. Seeds are valid envelopes under the fixed key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comum_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorva;
  auto m = open(fuzz::kChave, std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  if (m.ok()) fuzz::conferirIdaEVolta(*m);
  return 0;
}
