// RTP packets of the shared VP8 video track (RFC 7741): one packetizer for the process, so that
// every connection carrying the track sees one sequence-number series and one timestamp clock.
//
// Threads: a packetizer is not shared between threads without a lock; RelogioRtp is immutable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorva {

// Largest RTP packet, header included.
inline constexpr std::size_t kTamanhoMaximoPacoteRtp = 1200;
// Payload type and SSRC written by the packetizer; each connection replaces both with what it
// negotiated before the packet leaves.
inline constexpr std::uint8_t kPayloadProvisorio = 96;
inline constexpr std::uint32_t kSsrcProvisorio = 0;

// RTP timestamps on the 90 kHz clock from capture times: a fixed 32-bit offset plus the time
// elapsed since a fixed start instant, modulo 2^32.
class RelogioRtp {
 public:
  RelogioRtp(std::chrono::steady_clock::time_point inicio, std::uint32_t deslocamento)
      : inicio_(inicio), deslocamento_(deslocamento) {}
  // The process's clock: starts now, offset = low 32 bits of the Unix time in nanoseconds.
  static RelogioRtp doProcesso();

  std::uint32_t timestamp(std::chrono::steady_clock::time_point captura) const;

 private:
  std::chrono::steady_clock::time_point inicio_;
  std::uint32_t deslocamento_;
};

// Cuts VP8 frames into RTP packets of at most kTamanhoMaximoPacoteRtp bytes: version 2, no padding,
// extension or CSRC; the marker bit on a frame's last packet; sequence numbers one apart across
// frames; a VP8 payload descriptor with the picture ID (15 bits) in every packet, S set on the
// first packet of a frame and partition index 0. The picture ID goes up by one per frame.
class EmpacotadorVp8 {
 public:
  EmpacotadorVp8(std::uint16_t primeiraSequencia, std::uint16_t primeiroPictureId);
  // Sequence numbers start at a random value from 0 to 32766, the picture ID at a random value.
  static EmpacotadorVp8 comInicioAleatorio();

  // The packets of one frame, in order, each carrying `timestamp`; valid until the next call. An
  // empty frame gives none and uses no sequence number.
  std::span<const std::span<const std::uint8_t>> empacotar(std::span<const std::uint8_t> quadro,
                                                            std::uint32_t timestamp);

 private:
  std::uint16_t sequencia_;
  std::uint16_t pictureId_;
  std::vector<std::uint8_t> bytes_;                  // every packet of the last frame, end to end
  std::vector<std::span<const std::uint8_t>> pacotes_;  // views into bytes_
};

}  // namespace quorva
