// GStreamer start-up: once per process, on first use by any connection or track.
#pragma once

#include "base/resultado.h"

namespace quorva {

// Initialises GStreamer the first time and checks that the elements the adapter builds exist.
// Later calls return the first call's result. Any thread.
Erro iniciarGst();

}  // namespace quorva
