// A file received from the technician is written beside its target, under a side name in the same
// folder, and moved over the target only once complete: an interrupted transfer never leaves a
// half-written file in place of a good one, and the side file is what a resumed upload continues.
//
// The side file is private to the agent's account until it is moved into place, where it takes the
// replaced file's owner and permissions (or a new file's). Only a side file the agent made itself
// is ever continued: whatever else lies under the side name (something a person on the computer
// put there) is removed and never moved into place.
//
// Threads: one GravacaoLateral is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "files/politica.h"
#include "platform/disco.h"

namespace quorva {

// The side file of `nome`: "." + nome + ".quorva-parcial".
std::string nomeParcial(std::string_view nome);

// The size an upload to `nome` inside `pasta` would continue from: its side file's when the agent
// made it, else the file's own; -1 when neither is a regular file that can be measured.
std::int64_t tamanhoRetomavel(PastaAberta& pasta, const std::string& nome);

class GravacaoLateral {
 public:
  // For `final`, a path checar allowed for writing: its folder, created when missing and judged by
  // its handle (prepararGravacao), with the side file's path judged for writing as well.
  static Resultado<GravacaoLateral> preparar(const PoliticaCaminhos& politica, const std::string& final);

  struct Aberto {
    std::unique_ptr<ArquivoAberto> arquivo;
    bool lateral = false;  // the side file (concluir moves it into place), else the target itself
  };

  // A new side file, empty, in place of whatever was under the side name.
  Resultado<Aberto> abrirNovo();
  // For a transfer that continues at `tamanho`: the agent's side file when there is one, else the
  // target itself (created when absent); cut or extended to exactly `tamanho` bytes and positioned
  // there.
  Resultado<Aberto> retomar(std::int64_t tamanho);
  // Moves the side file over the target.
  Erro concluir();
  // Removes the side file; failures are ignored (nothing can use it any more).
  void descartar();

 private:
  GravacaoLateral(std::unique_ptr<PastaAberta> pasta, std::string nome)
      : pasta_(std::move(pasta)), nome_(std::move(nome)), parcial_(nomeParcial(nome_)) {}

  std::unique_ptr<PastaAberta> pasta_;
  std::string nome_;
  std::string parcial_;
};

}  // namespace quorva
