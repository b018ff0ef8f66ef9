// The gzip-compressed FFmpeg this executable carries (build option QUORVA_FFMPEG_GZ), with the
// SHA-256 of its decompressed bytes computed when it was built.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorva {

struct ProgramaCarregado {
  std::span<const std::uint8_t> gzip;  // empty in a build that carries none
  std::string_view sha256;             // lower-case hexadecimal; empty with no program
};

// Defined by the build: a generated source made by quorva_embutir_gzip.
ProgramaCarregado ffmpegCarregado();

}  // namespace quorva
