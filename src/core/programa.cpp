#include "core/programa.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "core/comando_senha.h"
#include "core/inicio.h"
#include "core/log_instalador.h"
#include "core/mensagem.h"
#include "core/valores_iniciais.h"

namespace quorva {
namespace {

// A role: runs with the whole command line and returns the exit code.
using AcaoPapel = int (*)(Plataforma&, ValoresIniciais&, const std::vector<std::string>& argv);

struct Papel {
  std::string_view nome;  // the first argument, compared exactly
  AcaoPapel acao;         // null: the role is not part of this build
};

int papelIndisponivel(Plataforma& plataforma, std::string_view qual) {
  const std::string texto = "quorva-agent: " + std::string(qual) + " não está disponível nesta versão do programa";
  logInstalador(plataforma.sistema, texto);
  std::fputs((texto + "\n").c_str(), stderr);
  return kSaidaPapelIndisponivel;
}

int papelSenha(Plataforma& plataforma, ValoresIniciais&, const std::vector<std::string>& argv) {
  if (argv.size() < 3) {
    msgBox(plataforma, kTituloPrograma, "Uso: quorva-agent.exe senha NOVASENHA");
    return 0;
  }
  setPassword(plataforma, argv[2], {argv.begin() + 1, argv.end()});
  return 0;
}

constexpr std::array<Papel, 12> kPapeis{{
    {"run", nullptr},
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

// No argument or any other text: the installer, given senhaDeInstalacao(argv).
constexpr AcaoPapel kInstalar = nullptr;

}  // namespace

int executarPrograma(Plataforma& plataforma, const std::vector<std::string>& argv) {
  ValoresIniciais valores(plataforma.sistema);
  if (!iniciarDiagnostico(plataforma, argv)) return 0;
  // Windows also declares the process DPI-aware here; X11 has no per-process equivalent.
  if (argv.size() >= 2) {
    for (const Papel& papel : kPapeis) {
      if (papel.nome != argv[1]) continue;
      if (!papel.acao) return papelIndisponivel(plataforma, "a função \"" + std::string(papel.nome) + "\"");
      return papel.acao(plataforma, valores, argv);
    }
  }
  if (!kInstalar) return papelIndisponivel(plataforma, "a instalação");
  return kInstalar(plataforma, valores, argv);
}

}  // namespace quorva
