// The check of an FFmpeg the executable does not carry (the system's): a short encode through the
// same command line as the real encoders, whose output must be VP8 in IVF starting with a key
// frame.
#pragma once

#include <chrono>
#include <string>

#include "base/resultado.h"
#include "platform/processos.h"

namespace quorva {

// Encodes three 64 × 64 frames with `programa`; blocks until it ends or `limite` passes (then the
// child is killed). The error says what went wrong, with what the program wrote to its error output.
Erro experimentarCodificador(Processos& processos, const std::string& programa, int threads,
                             std::chrono::milliseconds limite = std::chrono::seconds(20));

}  // namespace quorva
