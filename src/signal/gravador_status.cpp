#include "signal/gravador_status.h"

#include "platform/arquivos.h"

namespace quorva {

Erro prepararPastaDados(const std::filesystem::path& pastaDados, PastaCompartilhada& compartilhada) {
  if (auto erro = criarPastaComAncestrais(pastaDados)) return erro;
  return compartilhada.abrirAosUsuarios(pastaDados);
}

GravadorStatus::GravadorStatus(std::filesystem::path pastaDados) : final_(pastaDados / "status.json") {}

Erro GravadorStatus::gravar(const Status& status) {
  // The tray, in the user's account, reads it; it is rewritten every few seconds, so a crash costs at
  // most one version and no flush to disk is worth it.
  return gravarArquivoAtomico(final_, jsonStatus(status), OpcoesGravacao{0644, false});
}

}  // namespace quorva
