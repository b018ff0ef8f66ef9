#include "core/comando_senha.h"

#include <chrono>
#include <iterator>
#include <thread>

#include "core/config.h"
#include "core/elevar.h"
#include "core/mensagem.h"
#include "core/pastas.h"
#include "core/senha.h"

namespace quorva {

std::string lerSenhaDaEntrada(std::istream& entrada) {
  std::string senha((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
  if (!senha.empty() && senha.back() == '\n') senha.pop_back();
  return senha;
}

void setPassword(Plataforma& plataforma, std::string_view nova) {
  if (!plataforma.sistema.elevado()) {
    relaunchAsAdmin(plataforma, {"senha", std::string(kSenhaNaEntrada)}, std::string(nova) + "\n");
    return;
  }
  const auto pasta = exeDir(plataforma.sistema);
  auto config = loadConfig(pasta);
  if (!config.ok()) {
    msgBox(plataforma, kTituloPrograma, "Não encontrei a instalação.");
    return;
  }
  if (Erro e = validarSenhaNova(nova)) {
    msgBox(plataforma, kTituloPrograma, "Senha não alterada: " + e->texto);
    return;
  }
  config->PW = hashPW(config->ID, nova);
  if (Erro e = gravarConfig(pasta, *config, plataforma.protecao)) {
    msgBox(plataforma, kTituloPrograma, "Senha não alterada: " + e->texto);
    return;
  }
  // The running agent reads the hash only at start.
  (void)plataforma.servico.parar();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  (void)plataforma.servico.iniciar();
  msgBox(plataforma, kTituloPrograma, "Senha de acesso alterada.");
}

}  // namespace quorva
