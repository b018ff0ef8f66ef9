/*
 * Parses an IVF stream pulled through the Ler callback. lerExato loops over short reads, the file
 * header is checked only for its signature, and a frame's length is the first four little-endian
 * bytes of its header. Frame bodies go into one reused vector, so the span returned by proximo is
 * overwritten by the next call.
 */
#include "screen/ivf.h"

#include <array>
#include <string>

namespace quorva {
namespace {

constexpr std::size_t kCabecalhoArquivo = 32;
constexpr std::size_t kCabecalhoQuadro = 12;

std::uint32_t ler32le(const std::uint8_t* p) {
  // For example, the bytes 10 27 00 00 give 0x2710, a length of 10000.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

LeitorIvf::LeitorIvf(Ler ler, std::size_t maiorQuadro) : ler_(std::move(ler)), maiorQuadro_(maiorQuadro) {}

Resultado<std::size_t> LeitorIvf::lerExato(std::span<std::uint8_t> destino) {
  std::size_t lidos = 0;
  while (lidos < destino.size()) {
    auto n = ler_(destino.subspan(lidos));
    if (!n) return n.falha();
    // A read of 0 ends the stream early; the smaller count lets callers tell an end between frames
    // (0) from a stream cut part-way (1 to size-1).
    if (*n == 0) break;
    lidos += *n;
  }
  return lidos;
}

Erro LeitorIvf::lerCabecalho() {
  std::array<std::uint8_t, kCabecalhoArquivo> cab{};
  auto n = lerExato(cab);
  if (!n) return n.erro();
  if (*n < cab.size()) return falhou("IVF: cabeçalho incompleto");
  if (cab[0] != 'D' || cab[1] != 'K' || cab[2] != 'I' || cab[3] != 'F') return falhou("IVF: assinatura inválida");
  return {};
}

Resultado<std::optional<std::span<const std::uint8_t>>> LeitorIvf::proximo() {
  std::array<std::uint8_t, kCabecalhoQuadro> cab{};
  auto n = lerExato(cab);
  if (!n) return n.falha();
  // Zero bytes of a frame header is the clean end of the stream.
  if (*n == 0) return std::optional<std::span<const std::uint8_t>>{};
  if (*n < cab.size()) return Falha{"IVF: cabeçalho de quadro incompleto"};
  const std::size_t tamanho = ler32le(cab.data());
  // The limit is checked before the resize, so a corrupt length cannot cause a huge allocation;
  // the 8-byte timestamp is ignored.
  if (tamanho > maiorQuadro_) return Falha{"IVF: quadro de " + std::to_string(tamanho) + " bytes, acima do limite"};
  quadro_.resize(tamanho);
  auto m = lerExato(quadro_);
  if (!m) return m.falha();
  if (*m < tamanho) return Falha{"IVF: quadro incompleto"};
  return std::optional<std::span<const std::uint8_t>>(std::span<const std::uint8_t>(quadro_));
}

}  // namespace quorva
