#include "core/log_agente.h"

#include "base/registro.h"
#include "platform/arquivo_log.h"

namespace quorva {
namespace {

// The logs name the paths a technician touched and the computers that connected: root's reading only.
constexpr unsigned kModoLogProcesso = 0600;

Erro abrirLogProcesso(const std::filesystem::path& caminho, std::optional<std::uintmax_t> limite) {
  auto arquivo = abrirArquivoLog(caminho, OpcoesArquivoLog{kModoLogProcesso, limite});
  if (!arquivo) return arquivo.falha();
  direcionarLog(std::move(*arquivo));
  return {};
}

}  // namespace

Erro abrirLogAgente(const std::filesystem::path& pasta) {
  return abrirLogProcesso(pasta / "agent.log", limiteLogAgenteBytes);
}

Erro abrirLogServico(const std::filesystem::path& pasta) { return abrirLogProcesso(pasta / "service.log", std::nullopt); }

}  // namespace quorva
