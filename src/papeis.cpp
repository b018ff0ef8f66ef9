#include "papeis.h"

#include <array>
#include <iostream>
#include <stop_token>
#include <string_view>

#include "base/registro.h"
#include "clipboard/cliplist.h"
#include "core/pastas.h"
#include "files/validar_politica.h"
#include "session/qualidade.h"
#include "session/servico_sessoes.h"
#include "agent/agente.h"

namespace quorva {
namespace {

// "run": the agent, until the system asks it to stop (SIGTERM, SIGINT).
int runAgent(Plataforma& plataforma, ValoresIniciais& valores, const std::vector<std::string>&) {
  definirPastaQualidade(exeDir(plataforma.sistema));
  std::stop_source parar;
  plataforma.parada.atender([&parar](std::string_view motivo) {
    logar("agente parando:", motivo);
    parar.request_stop();
  });
  const int codigo = executarAgente(plataforma, valores, criarSessoes, parar.get_token());
  plataforma.parada.atender({});
  return codigo;
}

// "politica [arquivo]": checks a policy file in a message box. argv[1] is the command word.
int papelPolitica(Plataforma& plataforma, ValoresIniciais&, const std::vector<std::string>& argv) {
  return validarPolitica(plataforma, {argv.begin() + 2, argv.end()});
}

// "cliplist": the clipboard's file list on standard output, run in the session user's account.
int papelClipList(Plataforma& plataforma, ValoresIniciais&, const std::vector<std::string>&) {
  return cmdClipList(plataforma.mesa, std::cout, std::cerr);
}

constexpr std::array<Papel, 12> kPapeis{{
    {"run", runAgent},
    {"service", nullptr},
    {"tray", nullptr},
    {"info", nullptr},
    {"ftp", nullptr},
    {"senha", papelSenha},
    {"copiar", nullptr},
    {"cliplist", papelClipList},
    {"politica", papelPolitica},
    {"atualizar", nullptr},
    {"uninstall", nullptr},
    {"senha-janela", nullptr},
}};

}  // namespace

const TabelaPapeis& tabelaPapeis() {
  static const TabelaPapeis tabela{kPapeis, nullptr};
  return tabela;
}

}  // namespace quorva
