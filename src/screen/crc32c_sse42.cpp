// The SSE4.2 crc32 instruction has a latency of three cycles and a throughput of one, so three
// independent streams over consecutive thirds of a block keep it busy; their states are then joined
// by moving the earlier ones past the later thirds (a multiplication in GF(2), done by tables).
#include <nmmintrin.h>

#include <cstring>

#include "screen/crc32c.h"
#include "screen/crc32c_interno.h"

namespace quorva {
namespace {

using crc32c_detalhe::Deslocamento;

constexpr std::size_t kLongo = 8192;  // bytes per stream in a long block
constexpr std::size_t kCurto = 256;   // bytes per stream in a short block

constexpr Deslocamento kDesloLongo{kLongo};
constexpr Deslocamento kDesloCurto{kCurto};

[[gnu::target("sse4.2")]] inline std::uint64_t ler64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Three streams of `porFluxo` bytes each from p; returns the state after all of them.
template <std::size_t porFluxo>
[[gnu::target("sse4.2")]] inline std::uint64_t tresFluxos(std::uint64_t c0, const std::uint8_t* p,
                                                            const Deslocamento& deslocar) {
  std::uint64_t c1 = 0;
  std::uint64_t c2 = 0;
  for (std::size_t i = 0; i < porFluxo; i += 8) {
    c0 = _mm_crc32_u64(c0, ler64(p + i));
    c1 = _mm_crc32_u64(c1, ler64(p + porFluxo + i));
    c2 = _mm_crc32_u64(c2, ler64(p + 2 * porFluxo + i));
  }
  c0 = deslocar(static_cast<std::uint32_t>(c0)) ^ c1;
  return deslocar(static_cast<std::uint32_t>(c0)) ^ c2;
}

}  // namespace

bool crc32cSse42Disponivel() {
  // May run from a static constructor, before libgcc has filled in the processor model.
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.2");
}

[[gnu::target("sse4.2")]] std::uint32_t crc32cSse42(std::uint32_t crc, std::span<const std::uint8_t> dados) {
  const std::uint8_t* p = dados.data();
  std::size_t n = dados.size();
  std::uint64_t c = ~crc;
  for (; n >= 3 * kLongo; n -= 3 * kLongo, p += 3 * kLongo) c = tresFluxos<kLongo>(c, p, kDesloLongo);
  for (; n >= 3 * kCurto; n -= 3 * kCurto, p += 3 * kCurto) c = tresFluxos<kCurto>(c, p, kDesloCurto);
  for (; n >= 8; n -= 8, p += 8) c = _mm_crc32_u64(c, ler64(p));
  std::uint32_t c32 = static_cast<std::uint32_t>(c);
  for (; n != 0; --n, ++p) c32 = _mm_crc32_u8(c32, *p);
  return ~c32;
}

}  // namespace quorva
