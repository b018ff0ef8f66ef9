/*
 * Prepares, at install time, everything the fault capture will need: both installer-log paths, the
 * log line for the box and the platform's detached command that shows it.
 */
#include "core/falha_fatal.h"

#include <string>

#include "base/formato.h"
#include "core/log_instalador.h"
#include "core/mensagem.h"
#include "platform/falha_fatal.h"

namespace quorva {

void instalarTratarFalhaFatal(Plataforma& plataforma) {
  const auto logs = caminhosLogInstalador(plataforma.sistema);
  // logs[0] is the temporary-folder log.
  const std::string texto = formatar(
      "O programa encontrou um erro e precisou parar.\n\nDetalhes gravados em:\n%s\n\n"
      "Envie esse arquivo ao suporte Quorva.",
      logs[0].string());
  const std::string titulo(kTituloPrograma);
  instalarCapturaDeFalhas(RelatoFalha{{logs.begin(), logs.end()},
                                      linhaMensagem(titulo, texto),
                                      plataforma.caixa.comandoDesacoplado(titulo, texto)});
}

}  // namespace quorva
