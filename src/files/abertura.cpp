/*
 * Opens what a policy-approved path names, then judges the opened handle again: the handle's own
 * final path is normalised and put through the policy's rules, and a handle that fails is not
 * returned. For writing, criarPastasJulgadas opens the deepest existing ancestor and judges it
 * before creating anything. It then creates each missing level through the handle of the level
 * above and judges the last level again. prepararGravacao applies this to a file's parent and
 * returns the opened folder with the name to create inside it.
 */
#include "files/abertura.h"

#include <tuple>
#include <vector>

#include "files/caminhos.h"
#include "files/recusa.h"

namespace quorva {
namespace {

// The normalised final path of an opened handle, when the rules still allow it.
Resultado<std::string> julgarAberto(const PoliticaCaminhos& politica, const Resultado<std::string>& doHandle,
                                    bool escrita) {
  // A handle whose final path cannot be read is refused, not trusted.
  if (!doHandle) return recusa("não foi possível verificar o caminho");
  auto real = normalizar(politica.estilo(), *doHandle);
  if (!real) return real;
  if (Erro e = politica.regrasPermitem(*real, *real, escrita)) return *e;
  return real;
}

struct PastaJulgada {
  std::unique_ptr<PastaAberta> pasta;
  std::string caminho;  // its final path
};

Resultado<PastaJulgada> abrirJulgada(const PoliticaCaminhos& politica, std::unique_ptr<PastaAberta> pasta,
                                     bool escrita) {
  auto caminho = julgarAberto(politica, pasta->caminhoFinal(), escrita);
  if (!caminho) return caminho.falha();
  return PastaJulgada{std::move(pasta), std::move(*caminho)};
}

Resultado<PastaJulgada> criarPastasJulgadas(const PoliticaCaminhos& politica, const std::string& final) {
  Disco& disco = politica.disco();
  // ancestralExistente splits final into the deepest folder that exists and the names still
  // missing below it.
  const auto [existente, faltam] = ancestralExistente(disco, final);
  auto aberta = disco.abrirPasta(existente);
  if (!aberta) return aberta.falha();
  // Judged before anything is created, so that nothing is made where writing is refused; the folder
  // really opened must also lie where the way to it allows (a link swapped in since checar).
  auto julgada = abrirJulgada(politica, std::move(*aberta), true);
  if (!julgada) return julgada;
  if (Erro e = politica.escritaConfinada(existente, julgada->caminho)) return *e;
  if (faltam.empty()) return julgada;
  std::unique_ptr<PastaAberta> pasta = std::move(julgada->pasta);
  // faltam is walked from its end, and each name is created inside the handle just made, so no
  // path string is resolved again between levels.
  for (auto it = faltam.rbegin(); it != faltam.rend(); ++it) {
    auto criada = pasta->criarPasta(*it);
    if (!criada) return criada.falha();
    pasta = std::move(*criada);
  }
  // The innermost created folder is judged again by its own final path before it is handed back.
  return abrirJulgada(politica, std::move(pasta), true);
}

}  // namespace

Resultado<std::unique_ptr<ArquivoAberto>> abrirParaLer(const PoliticaCaminhos& politica, const std::string& final) {
  auto arquivo = politica.disco().abrirArquivo(final);
  if (!arquivo) return arquivo;
  if (auto julgado = julgarAberto(politica, (*arquivo)->caminhoFinal(), false); !julgado) {
    std::ignore = (*arquivo)->fechar();  // only read from: nothing to lose on close
    return julgado.falha();
  }
  return arquivo;
}

Resultado<std::unique_ptr<PastaAberta>> abrirPastaParaLer(const PoliticaCaminhos& politica, const std::string& final) {
  auto pasta = politica.disco().abrirPasta(final);
  if (!pasta) return pasta;
  auto julgada = abrirJulgada(politica, std::move(*pasta), false);
  if (!julgada) return julgada.falha();
  return std::move(julgada->pasta);
}

Resultado<std::unique_ptr<PastaAberta>> criarPastasParaGravar(const PoliticaCaminhos& politica,
                                                             const std::string& final) {
  auto julgada = criarPastasJulgadas(politica, final);
  if (!julgada) return julgada.falha();
  return std::move(julgada->pasta);
}

Resultado<DestinoGravacao> prepararGravacao(const PoliticaCaminhos& politica, const std::string& final) {
  const EstiloCaminho estilo = politica.estilo();
  std::string nome = ultimoElemento(estilo, final);
  // ultimoElemento is empty for a root such as "C:\" or "/", and for a path ending in a separator,
  // so there is no name to write.
  if (nome.empty()) return Falha{"não é possível gravar um arquivo em " + final};
  auto julgada = criarPastasJulgadas(politica, pai(estilo, final));
  if (!julgada) return julgada.falha();
  std::string caminho = juntar(estilo, julgada->caminho, nome);
  // The file's path is rebuilt from the folder's final path rather than from final, and it is
  // judged for writing itself.
  if (Erro e = politica.regrasPermitem(caminho, caminho, true)) return *e;
  return DestinoGravacao{std::move(julgada->pasta), std::move(julgada->caminho), std::move(nome), std::move(caminho)};
}

}  // namespace quorva
