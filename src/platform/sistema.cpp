/*
 * Gives "Windows" for the windows family and "Linux" for any other.
 */
#include "platform/sistema.h"

namespace quorva {

const char* nomeFamilia(VersaoSO::Familia f) { return f == VersaoSO::Familia::windows ? "Windows" : "Linux"; }

}  // namespace quorva
