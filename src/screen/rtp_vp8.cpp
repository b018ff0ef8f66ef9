#include "screen/rtp_vp8.h"

#include <algorithm>
#include <random>

namespace quorva {
namespace {

constexpr std::size_t kCabecalhoRtp = 12;
// X byte, extension byte (I), two bytes of 15-bit picture ID.
constexpr std::size_t kDescritorVp8 = 4;
constexpr std::size_t kCargaPorPacote = kTamanhoMaximoPacoteRtp - kCabecalhoRtp - kDescritorVp8;
constexpr std::uint16_t kMascaraPictureId = 0x7FFF;

constexpr std::int64_t kNanoPorSegundo = 1'000'000'000;
constexpr std::int64_t kTicksPorSegundo = 90'000;

void escrever16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

void escrever32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Whole seconds and the remainder apart, so that no product overflows however long the process
// runs and the result is the exact floor of elapsed × 90000.
std::int64_t ticks90k(std::chrono::nanoseconds decorrido) {
  const std::int64_t ns = decorrido.count();
  std::int64_t segundos = ns / kNanoPorSegundo;
  std::int64_t resto = ns % kNanoPorSegundo;
  if (resto < 0) {
    resto += kNanoPorSegundo;
    --segundos;
  }
  return segundos * kTicksPorSegundo + resto * kTicksPorSegundo / kNanoPorSegundo;
}

}  // namespace

RelogioRtp RelogioRtp::doProcesso() {
  const auto unixNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return RelogioRtp(std::chrono::steady_clock::now(), static_cast<std::uint32_t>(unixNs.count()));
}

std::uint32_t RelogioRtp::timestamp(std::chrono::steady_clock::time_point captura) const {
  // Unsigned arithmetic wraps modulo 2^32, a capture before the start instant included.
  return deslocamento_ + static_cast<std::uint32_t>(ticks90k(captura - inicio_));
}

EmpacotadorVp8::EmpacotadorVp8(std::uint16_t primeiraSequencia, std::uint16_t primeiroPictureId)
    : sequencia_(primeiraSequencia), pictureId_(static_cast<std::uint16_t>(primeiroPictureId & kMascaraPictureId)) {}

EmpacotadorVp8 EmpacotadorVp8::comInicioAleatorio() {
  // std::random_device reads the kernel's generator (getrandom) on this platform.
  std::random_device fonte;
  std::uniform_int_distribution<int> sequencia(0, 32766);
  std::uniform_int_distribution<int> pictureId(0, kMascaraPictureId);
  return EmpacotadorVp8(static_cast<std::uint16_t>(sequencia(fonte)), static_cast<std::uint16_t>(pictureId(fonte)));
}

std::span<const std::span<const std::uint8_t>> EmpacotadorVp8::empacotar(std::span<const std::uint8_t> quadro,
                                                                          std::uint32_t timestamp) {
  pacotes_.clear();
  if (quadro.empty()) return {};
  const std::size_t n = (quadro.size() + kCargaPorPacote - 1) / kCargaPorPacote;
  bytes_.resize(quadro.size() + n * (kCabecalhoRtp + kDescritorVp8));

  std::uint8_t* p = bytes_.data();
  for (std::size_t i = 0; i < n; ++i) {
    const auto pedaco = quadro.subspan(i * kCargaPorPacote, std::min(kCargaPorPacote, quadro.size() - i * kCargaPorPacote));
    const bool ultimo = i + 1 == n;
    std::uint8_t* inicio = p;
    p[0] = 0x80;  // version 2, no padding, extension or CSRC
    p[1] = static_cast<std::uint8_t>((ultimo ? 0x80 : 0x00) | kPayloadProvisorio);
    escrever16(p + 2, sequencia_++);
    escrever32(p + 4, timestamp);
    escrever32(p + 8, kSsrcProvisorio);
    p += kCabecalhoRtp;
    p[0] = static_cast<std::uint8_t>(0x80 | (i == 0 ? 0x10 : 0x00));  // X, S on the first, PID 0
    p[1] = 0x80;                                                      // I: picture ID follows
    escrever16(p + 2, static_cast<std::uint16_t>(0x8000 | pictureId_));  // M: 15-bit picture ID
    p += kDescritorVp8;
    p = std::copy(pedaco.begin(), pedaco.end(), p);
    pacotes_.emplace_back(inicio, p);
  }
  pictureId_ = static_cast<std::uint16_t>((pictureId_ + 1) & kMascaraPictureId);
  return pacotes_;
}

}  // namespace quorva
