// Append-only log files (agent.log, service.log, the installer logs, qualidade.log).
//
// A process that may run as root keeps some of them in folders that other accounts can write to
// (the temporary folder, the data folder). A log is therefore opened without following links and
// without waiting on FIFOs or devices, and used only when what was opened is a regular file owned
// by the effective user with a single link; anything else planted under its name is skipped.
//
// Thread rules: abrirArquivoLog and anexarAoLog may be called from any thread. An ArquivoLog may be
// written from any number of threads at once; each line reaches the file whole, in one append.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "base/registro.h"
#include "base/resultado.h"

namespace quorva {

struct OpcoesArquivoLog {
  // Permissions of a new file; an existing file with wider permissions is narrowed to these.
  unsigned modo = 0644;
  // When set, a file larger than this is emptied when opened and again whenever it grows past it
  // while written: the log never takes much more than this on disk.
  std::optional<std::uintmax_t> limite;
};

class ArquivoLog : public SaidaLog {
 public:
  // Appends linha (which carries its own line feed) in one write; failures are ignored.
  void escrever(std::string_view linha) const noexcept override = 0;
  // Appends linha; false when it could not be written whole.
  virtual bool anexar(std::string_view linha) const noexcept = 0;
  // Bytes in the file as this object last saw it.
  virtual std::uintmax_t tamanho() const noexcept = 0;
};

// Opens (creating when absent) the log at caminho for appending, under the rules above.
Resultado<std::shared_ptr<ArquivoLog>> abrirArquivoLog(const std::filesystem::path& caminho,
                                                      const OpcoesArquivoLog& opcoes = {});

// Opens caminho as abrirArquivoLog does, appends linha in one write and closes it. False when the
// file was skipped or the line could not be written.
bool anexarAoLog(const std::filesystem::path& caminho, std::string_view linha, unsigned modo = 0644);

}  // namespace quorva
