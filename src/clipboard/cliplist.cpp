#include "clipboard/cliplist.h"

#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/area_transferencia.h"
#include "platform/disco.h"

namespace quorva {
namespace {

Resultado<std::vector<std::string>> lerLista(Mesa& mesa) {
  const auto estado = mesa.novoEstado();
  estado->attach();
  const auto area = mesa.criarAreaTransferencia(*estado);
  if (!area) return Falha{"sem área de transferência nesta sessão"};
  auto diretos = area->arquivosDiretos();
  if (!diretos) return diretos.falha();
  if (*diretos) return std::move(**diretos);
  return area->arquivosDoDono();
}

}  // namespace

int cmdClipList(Mesa& mesa, std::ostream& saida, std::ostream& erros) {
  const auto lista = lerLista(mesa);
  if (!lista) {
    erros << lista.falha().texto << '\n' << std::flush;
    return 2;
  }
  for (const auto& caminho : *lista) {
    // One that would break the line format or that this system could not open is left out, which
    // also keeps the output within what the agent reads of it (kMaximoSaidaCliplist).
    if (caminho.size() > kMaximoBytesCaminho || caminho.find_first_of("\r\n") != std::string::npos) continue;
    saida << caminho << '\n';
  }
  saida << std::flush;
  return 0;
}

}  // namespace quorva
