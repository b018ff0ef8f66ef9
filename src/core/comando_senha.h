// The "senha" command: sets the access password from the command line.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "platform/plataforma.h"

namespace quorva {

// The argument that stands for "the new password comes on standard input". The elevated copy is
// started this way, since every user of the computer can read a process's arguments. It is never a
// password itself: one character is below the minimum length.
inline constexpr std::string_view kSenhaNaEntrada = "-";

// The new password from standard input: everything up to its end, less one final line feed (the one
// the relaunch adds, or the one a person or a pipe adds).
std::string lerSenhaDaEntrada(std::istream& entrada);

// Not elevated: relaunches elevated as "senha -" with the password on standard input. Otherwise
// validates the password, rewrites config.json beside the executable, restarts the service and
// tells the result in a message box.
void setPassword(Plataforma& plataforma, std::string_view nova);

}  // namespace quorva
