// Writing a whole buffer to a POSIX file descriptor. Header-only, like descritor.h, so that the
// platform library can use it without linking the core.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace quorva {

// Writes every byte, going on after short writes and interrupted calls. False on failure, with
// errno telling why; a write that takes nothing counts as a failure (EIO) rather than a reason to
// spin.
inline bool escreverTudo(int fd, std::string_view dados) {
  while (!dados.empty()) {
    const ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quorva
