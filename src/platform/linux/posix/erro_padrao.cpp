/*
 * Writes text to standard error through escreverTudo, adding no newline.
 */
#include "platform/linux/posix/erro_padrao.h"

#include <unistd.h>

#include "platform/linux/posix/escrever_tudo.h"

namespace quorva {

void escreverErroPadrao(std::string_view texto) {
  escreverTudo(STDERR_FILENO, texto);
}

}  // namespace quorva
