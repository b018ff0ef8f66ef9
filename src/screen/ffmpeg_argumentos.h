// The encoder's command line.
#pragma once

#include <string>
#include <vector>

namespace quorva {

// Encoder threads for this many logical processors: one fewer, at least 1 and at most 4.
int threadsCodificador(unsigned processadores);

// The arguments after the program: I420 raw frames of srcW × srcH on standard input at a declared
// 15 fps, scaled (area) to w × h when that differs, VP8 (libvpx, real time) in IVF on standard
// output.
std::vector<std::string> argumentosCodificador(int srcW, int srcH, int w, int h, int threads);

}  // namespace quorva
