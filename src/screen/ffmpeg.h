// The encoders of this process: FFmpeg with libvpx, run as a child. Either the FFmpeg the
// executable carries (extracted beside it as ffmpeg.exe) or, in builds that carry none, the
// system's /usr/bin/ffmpeg. The source owns the process's one RTP packetizer and clock: every
// encoder's frames go through them, so overlapping encoders keep one sequence and one timeline.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/processos.h"
#include "screen/codificador.h"

namespace quorva {

struct AmbienteFfmpeg {
  Processos& processos;
  // The executable's folder (exeDir).
  std::filesystem::path exeDir;
  // Logical processors of the computer; the encoder uses one fewer, 1 to 4.
  unsigned processadores = 1;
  // Writes one frame's RTP packets, in order, to the shared track; called by the encoders' reader
  // tasks, one call at a time, with the packetizer's lock held (the packets are valid only during
  // the call): it must not wait long and must not call back into the source.
  std::function<void(std::span<const std::span<const std::uint8_t>>, std::chrono::steady_clock::time_point)> enviar;
  // The gzip-compressed FFmpeg the executable carries (it must outlive the source); empty when it
  // carries none.
  std::span<const std::uint8_t> carregado;
  // The SHA-256 of the decompressed program (lower-case hexadecimal), fixed at build time; needed
  // with `carregado`. Copied: it need not outlive fonteFfmpeg().
  std::string_view sha256Carregado;
};

// The program used when the executable carries none.
inline constexpr std::string_view kFfmpegDoSistema = "/usr/bin/ffmpeg";

// The source must outlive every encoder it starts.
std::unique_ptr<FonteCodificador> fonteFfmpeg(AmbienteFfmpeg a);

}  // namespace quorva
