#include <string>
#include <vector>

#include "core/falha_fatal.h"
#include "core/programa.h"
#include "papeis.h"
#include "platform/plataforma.h"

int main(int argc, char** argv) {
  // Before any other thread exists: it blocks the stop signals, which only its watcher thread takes.
  quorva::Plataforma& plataforma = quorva::plataformaDoSistema();
  quorva::instalarTratarFalhaFatal(plataforma);
  return quorva::executarPrograma(plataforma, quorva::tabelaPapeis(), std::vector<std::string>(argv, argv + argc));
}
