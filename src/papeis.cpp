#include "papeis.h"

#include <array>
#include <stop_token>

#include "core/pastas.h"
#include "session/qualidade.h"
#include "session/servico_sessoes.h"
#include "agent/agente.h"

namespace quorva {
namespace {

// "run": the agent, for the life of the process.
int runAgent(Plataforma& plataforma, ValoresIniciais& valores, const std::vector<std::string>&) {
  definirPastaQualidade(exeDir(plataforma.sistema));
  return executarAgente(plataforma, valores, criarSessoes, std::stop_token{});
}

constexpr std::array<Papel, 12> kPapeis{{
    {"run", runAgent},
    {"service", nullptr},
    {"tray", nullptr},
    {"info", nullptr},
    {"ftp", nullptr},
    {"senha", papelSenha},
    {"copiar", nullptr},
    {"cliplist", nullptr},
    {"politica", nullptr},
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
