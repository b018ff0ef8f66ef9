// The kernel release string as a system version.
#pragma once

#include <string_view>

#include "platform/sistema.h"

namespace quorva {

// "6.1.0-18-amd64" gives Linux 6, 1, 0. Up to three dot-separated numbers are read from the start;
// a part that is missing, not a number or out of range stops the reading and it and the parts after
// it are 0 ("6.1" gives 6, 1, 0; "garbage" gives 0, 0, 0).
VersaoSO versaoDoKernel(std::string_view release);

}  // namespace quorva
