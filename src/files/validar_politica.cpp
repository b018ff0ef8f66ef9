/*
 * Checks a policy file for an administrator: it is read with lerPolitica, and a message box shows
 * either the reader's failure text or the counts and limits the policy holds.
 */
#include "files/validar_politica.h"

#include "base/formato.h"
#include "core/mensagem.h"
#include "core/pastas.h"
#include "files/politica.h"

namespace quorva {

int validarPolitica(Plataforma& plataforma, const std::vector<std::string>& argumentos) {
  // With no arguments the program folder's policy.json is checked; otherwise only the first
  // argument is used and any others are ignored.
  const std::filesystem::path arquivo =
      argumentos.empty() ? exeDir(plataforma.sistema) / "policy.json" : std::filesystem::path(argumentos.front());
  const auto politica = lerPolitica(plataforma.disco, plataforma.sistema, arquivo);
  if (!politica) {
    msgBox(plataforma, kTituloPrograma,
           "A política NÃO é válida (o agente vai ignorá-la e usar só a proteção embutida):\n\n" +
               politica.falha().texto);
    // The summary below is shown only for a policy that was read without failure.
    return 1;
  }
  msgBox(plataforma, kTituloPrograma,
         formatar("Política válida.\n\nPastas permitidas: %d\nPastas negadas: %d\nSomente leitura: %v\nLimite de "
                  "envio: %d MB (0 = sem limite)\n\nA proteção embutida (dispositivos, rede, contas do Windows, "
                  "config do agente) vale sempre.",
                  politica->permitir.size(), politica->negar.size(), politica->SomenteLeitura, politica->PutMaxMB));
  return 0;
}

}  // namespace quorva
