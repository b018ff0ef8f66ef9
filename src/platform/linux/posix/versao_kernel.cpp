/*
 * Reads up to three dot-separated numbers from the start of a kernel release into a Linux
 * VersaoSO.
 */
#include "platform/linux/posix/versao_kernel.h"

#include <charconv>
#include <cstdint>

namespace quorva {

VersaoSO versaoDoKernel(std::string_view release) {
  VersaoSO v;
  v.familia = VersaoSO::Familia::linux;
  std::uint32_t* partes[] = {&v.major, &v.minor, &v.build};
  const char* p = release.data();
  const char* fim = release.data() + release.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == fim || *p != '.') break;
      ++p;
    }
    std::uint32_t n = 0;
    // from_chars stops at the first non-digit, so "0-18-amd64" gives 0 and the rest stays unread.
    const auto [resto, erro] = std::from_chars(p, fim, n);
    if (erro != std::errc{}) break;
    *partes[i] = n;
    p = resto;
  }
  return v;
}

}  // namespace quorva
