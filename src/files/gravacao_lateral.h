// A file received from the technician is written beside its target, under a side name in the same
// folder, and moved over the target only once complete: an interrupted transfer never leaves a
// half-written file in place of a good one, and the side file is what a resumed upload continues.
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

class GravacaoLateral {
 public:
  // For `final`, a path checar allowed for writing: its folder, created when missing and judged by
  // its handle (prepararGravacao), with the side file's path judged for writing as well.
  static Resultado<GravacaoLateral> preparar(const PoliticaCaminhos& politica, const std::string& final);

  // Whether something is there under the side name (an interrupted transfer).
  bool haParcial();
  // The side file, or the target itself, opened for writing inside the folder (created when absent,
  // never through a link), cut or extended to exactly `tamanho` bytes and positioned there.
  Resultado<std::unique_ptr<ArquivoAberto>> abrir(bool parcial, std::int64_t tamanho);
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
