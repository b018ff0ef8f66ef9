// Opening what a judged path names without giving a swapped link a chance: the final path of the
// handle actually opened is judged again, and what is created is created inside an opened, judged
// folder under a name that is never followed.
#pragma once

#include <memory>
#include <string>

#include "base/resultado.h"
#include "files/politica.h"
#include "platform/disco.h"

namespace quorva {

// The regular file at `final` (a path checar allowed for reading), refused as checar would refuse
// the final path of the handle when that is no longer allowed.
Resultado<std::unique_ptr<ArquivoAberto>> abrirParaLer(const PoliticaCaminhos& politica, const std::string& final);

// The folder at `final`, judged the same way.
Resultado<std::unique_ptr<PastaAberta>> abrirPastaParaLer(const PoliticaCaminhos& politica, const std::string& final);

// The folder at `final` (judged for writing), with missing levels created one by one inside the
// level above, never through a link; the folder reached is judged for writing by its handle's final
// path.
Resultado<std::unique_ptr<PastaAberta>> criarPastasParaGravar(const PoliticaCaminhos& politica,
                                                             const std::string& final);

// Where a file at `final` (judged for writing) is to be written: its folder, created as
// criarPastasParaGravar does, and its name, with the folder's final path joined with the name
// judged for writing as well.
struct DestinoGravacao {
  std::unique_ptr<PastaAberta> pasta;
  std::string caminhoPasta;  // the folder's final path
  std::string nome;          // the file's name inside it
  std::string caminho;       // caminhoPasta joined with nome: the file's final path
};
Resultado<DestinoGravacao> prepararGravacao(const PoliticaCaminhos& politica, const std::string& final);

}  // namespace quorva
