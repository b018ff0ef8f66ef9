/*
 * Asks for administrator rights by relaunching through the platform, with each step written to the
 * installer log; when the request itself fails, the person is told how to elevate by hand.
 */
#include "core/elevar.h"

#include "core/log_instalador.h"
#include "core/mensagem.h"

namespace quorva {

void relaunchAsAdmin(Plataforma& plataforma, const std::vector<std::string>& argumentos,
                     const std::optional<std::string>& entrada) {
  logInstalador(plataforma.sistema, "pedindo permissão de administrador (UAC) e relançando");
  if (Erro e = plataforma.elevacao.relancarComoAdmin(argumentos, entrada)) {
    logInstalador(plataforma.sistema, "UAC/administrador: não consegui pedir permissão: " + e->texto);
    // msgBox logs the box as well, so a failure leaves two lines in the installer log: the short
    // one above and the box text.
    msgBox(plataforma, kTituloPrograma,
           "Não consegui pedir permissão de administrador: " + e->texto +
               "\n\nClique com o botão direito no instalador e escolha \"Executar como administrador\".");
  }
}

}  // namespace quorva
