/*
 * Writes text to standard error in full, discarding whether the write succeeded.
 */
#include "platform/linux/erro_padrao.h"

#include <unistd.h>

#include "platform/linux/escrever_tudo.h"

namespace quorva {

void escreverErroPadrao(std::string_view texto) {
  escreverTudo(STDERR_FILENO, texto);
}

}  // namespace quorva
