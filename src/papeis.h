// The roles of the executable, by the first command-line argument.
#pragma once

#include "core/programa.h"

namespace quorva {

const TabelaPapeis& tabelaPapeis();

}  // namespace quorva
