/*
 * Prepares what a child process starts with on Linux. The environment is built from a fixed PATH,
 * LANG (falling back to C.UTF-8), LC_ALL when set, and the caller's NAME=VALUE entries. Entries
 * merge by name, with later ones replacing earlier ones. Separate helpers copy chosen variables
 * from this process and find argv[0]'s file along the fixed PATH.
 */
#include "platform/linux/posix/ambiente_filho.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/erro_sistema.h"

namespace quorva {
namespace {

// The text before the first '='; an entry without '=' is all name.
std::string_view nomeDe(std::string_view entrada) { return entrada.substr(0, entrada.find('=')); }

// Replaces in place, keeping position: "LANG=pt_BR.UTF-8" overwrites the default LANG entry
// instead of adding a second one.
void definir(std::vector<std::string>& ambiente, std::string entrada) {
  const auto nome = nomeDe(entrada);
  const auto mesmo = std::find_if(ambiente.begin(), ambiente.end(),
                                  [&](const std::string& e) { return nomeDe(e) == nome; });
  if (mesmo != ambiente.end()) {
    *mesmo = std::move(entrada);
  } else {
    ambiente.push_back(std::move(entrada));
  }
}

}  // namespace

Resultado<std::vector<std::string>> ambienteDoFilho(const std::vector<std::string>& pedidas) {
  std::vector<std::string> ambiente{"PATH=" + std::string(kPathSeguro)};
  const char* lang = std::getenv("LANG");
  // An empty LANG counts as unset.
  ambiente.push_back(std::string("LANG=") + (lang != nullptr && *lang != '\0' ? lang : "C.UTF-8"));
  if (const char* lcAll = std::getenv("LC_ALL"); lcAll != nullptr && *lcAll != '\0') {
    ambiente.push_back(std::string("LC_ALL=") + lcAll);
  }
  for (const auto& entrada : pedidas) {
    const auto igual = entrada.find('=');
    // Rejects "FOO" (no '=') and "=x" (no name); the message never quotes the entry.
    if (igual == std::string::npos || igual == 0) return Falha{"variável de ambiente do filho sem nome ou sem \"=\""};
    definir(ambiente, entrada);
  }
  return ambiente;
}

std::vector<std::string> repassarDoAmbiente(Sistema& sistema, std::initializer_list<const char*> nomes) {
  std::vector<std::string> entradas;
  for (const char* nome : nomes) {
    if (const auto valor = sistema.ambiente(nome)) entradas.push_back(std::string(nome) + "=" + *valor);
  }
  return entradas;
}

Resultado<std::string> localizarPrograma(const std::string& programa) {
  if (programa.find('/') != std::string::npos) return programa;
  int erro = ENOENT;
  std::string_view pastas = kPathSeguro;
  while (!pastas.empty()) {
    // find returns npos for the last folder, and min turns that into the view's end.
    const auto fim = std::min(pastas.find(':'), pastas.size());
    std::string caminho = std::string(pastas.substr(0, fim)) + "/" + programa;
    // fim + 1 skips the ':'; for the last folder, "/bin" gives fim 4, and the clamp empties the
    // view, ending the loop.
    pastas.remove_prefix(std::min(fim + 1, pastas.size()));
    struct stat st {};
    // Missing names and anything that is not a regular file are skipped.
    if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(caminho.c_str(), X_OK) == 0) return caminho;
    // The search goes on, so a later executable match still wins; EACCES is reported only when
    // none is found.
    erro = EACCES;
  }
  return Falha{textoErrno(erro)};
}

}  // namespace quorva
