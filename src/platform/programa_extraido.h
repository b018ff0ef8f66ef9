// Files for a program the agent writes out and then runs (the encoder it carries): where it may be
// written, how it is created, and how it is opened to be checked before each start. A program
// that another account could change or replace would run with the agent's rights.
//
// Thread rules: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "base/resultado.h"
#include "platform/disco.h"

namespace quorva {

// What changes when a file is replaced or written: a file with the same identity as one checked
// before holds the same bytes.
struct IdentidadeArquivo {
  std::uint64_t dispositivo = 0;
  std::uint64_t inode = 0;
  std::int64_t tamanho = 0;
  std::int64_t modificadoNs = 0;
  std::int64_t alteradoNs = 0;  // status change (ctime); creation time on Windows
  bool operator==(const IdentidadeArquivo&) const = default;
};

// The folder may hold such a program: it is a folder (not a link), owned by this process's account
// or by the administrator (root; Windows: Administrators or SYSTEM) and not writable by group or
// others.
Erro conferirPastaDePrograma(const std::filesystem::path& pasta);

// Creates `arquivo` for writing with exactly the permissions `modo`. Anything already at that name
// (a file, a link planted there) is an error: nothing is opened or followed.
Resultado<std::unique_ptr<ArquivoAberto>> criarArquivoNovo(const std::filesystem::path& arquivo, unsigned modo);

struct ProgramaAberto {
  std::unique_ptr<ArquivoAberto> arquivo;  // for reading
  IdentidadeArquivo identidade;
};

// Opens the program for reading: a regular file, not a link, owned like conferirPastaDePrograma's
// folders and not writable by group or others.
Resultado<ProgramaAberto> abrirProgramaConfiavel(const std::filesystem::path& arquivo);

}  // namespace quorva
