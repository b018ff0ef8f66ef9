// Writing to the process's standard error.
#pragma once

#include <string_view>

namespace quorva {

// Writes all of texto to descriptor 2; lines from concurrent writers stay whole when each fits in
// one write. Errors are ignored: there is nowhere left to report them.
void escreverErroPadrao(std::string_view texto);

}  // namespace quorva
