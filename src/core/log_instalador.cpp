#include "core/log_instalador.h"

#include <string>

#include "base/data_hora.h"
#include "core/pastas.h"
#include "platform/arquivo_log.h"

namespace quorva {

std::array<std::filesystem::path, 2> caminhosLogInstalador(Sistema& sistema) {
  return {sistema.pastaTemporaria() / "RadiruZizoAccess-instalador.log", pastaDados(sistema) / "instalador.log"};
}

void logInstalador(Sistema& sistema, std::string_view mensagem) {
  std::string linha = carimboLocal('-');
  linha += ' ';
  linha += mensagem;
  linha += '\n';
  // Both folders may be writable by other accounts: a planted link or FIFO is skipped.
  for (const auto& caminho : caminhosLogInstalador(sistema)) anexarAoLog(caminho, linha);
}

}  // namespace quorva
