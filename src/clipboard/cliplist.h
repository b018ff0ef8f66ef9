// The cliplist command: run in the session user's account, it prints the clipboard's file list.
#pragma once

#include <ostream>

#include "platform/mesa.h"

namespace quorva {

// Attaches to the desktop, reads the plain file list, else the owner's; prints each path and a line
// feed to `saida` and returns 0, or the error and a line feed to `erros` and returns 2. Paths longer
// than kMaximoBytesCaminho or holding a line break are left out.
int cmdClipList(Mesa& mesa, std::ostream& saida, std::ostream& erros);

}  // namespace quorva
