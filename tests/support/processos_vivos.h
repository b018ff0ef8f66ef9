// Processes the tests watch without being their parent: their children, and their end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace quorva::teste {

// The children of pid as /proc lists them now (none when it is gone).
std::vector<pid_t> filhosDe(pid_t pid);

// Waits at most prazo for pid to end (its pidfd becomes readable when it has); true also when it was
// already gone. A killed process needs a moment to die.
bool terminaDentroDe(pid_t pid, std::chrono::milliseconds prazo);

}  // namespace quorva::teste
