/*
 * Dispatches the process by its first argument. The start-up check runs first, then argv[1] is
 * matched against the role table, and anything unmatched goes to installation. A role, or an
 * installation, that the table leaves without an action ends with kSaidaPapelIndisponivel after a
 * log line and a stderr line.
 */
#include "core/programa.h"

#include <cstdio>
#include <iostream>
#include <string_view>

#include "core/comando_senha.h"
#include "core/inicio.h"
#include "core/log_instalador.h"
#include "core/mensagem.h"
#include "core/valores_iniciais.h"

namespace quorva {
namespace {

int papelIndisponivel(Plataforma& plataforma, std::string_view qual) {
  const std::string texto = "quorva-agent: " + std::string(qual) + " não está disponível nesta versão do programa";
  logInstalador(plataforma.sistema, texto);
  std::fputs((texto + "\n").c_str(), stderr);
  return kSaidaPapelIndisponivel;
}

}  // namespace

int papelSenha(Plataforma& plataforma, ValoresIniciais&, const std::vector<std::string>& argv) {
  // Without a password argument the usage box is shown, and the exit code is still 0.
  if (argv.size() < 3) {
    msgBox(plataforma, kTituloPrograma, "Uso: quorva-agent.exe senha NOVASENHA");
    return 0;
  }
  // The kSenhaNaEntrada marker makes the password come from standard input, which keeps it off the
  // command line.
  setPassword(plataforma, argv[2] == kSenhaNaEntrada ? lerSenhaDaEntrada(std::cin) : argv[2]);
  return 0;
}

int executarPrograma(Plataforma& plataforma, const TabelaPapeis& tabela, const std::vector<std::string>& argv) {
  ValoresIniciais valores(plataforma);
  if (!iniciarDiagnostico(plataforma, argv)) return 0;
  // Windows also declares the process DPI-aware here; X11 has no per-process equivalent.
  if (argv.size() >= 2) {
    for (const Papel& papel : tabela.papeis) {
      // The first role whose name equals argv[1] decides; a match with no action is reported as
      // unavailable rather than falling through to installation.
      if (papel.nome != argv[1]) continue;
      if (!papel.acao) return papelIndisponivel(plataforma, "a função \"" + std::string(papel.nome) + "\"");
      return papel.acao(plataforma, valores, argv);
    }
  }
  if (!tabela.instalar) return papelIndisponivel(plataforma, "a instalação");
  return tabela.instalar(plataforma, valores, argv);
}

}  // namespace quorva
