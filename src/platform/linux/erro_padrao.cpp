#include "platform/linux/erro_padrao.h"

#include <unistd.h>

#include <cerrno>

namespace quorva {

void escreverErroPadrao(std::string_view texto) {
  while (!texto.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, texto.data(), texto.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    texto.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace quorva
