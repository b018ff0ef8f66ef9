#include "clipboard/pedidos_clip.h"

#include "base/formato.h"
#include "base/registro.h"
#include "clipboard/acesso_area.h"
#include "clipboard/anuncio_area.h"
#include "clipboard/itens_area.h"
#include "clipboard/lista_arquivos.h"

namespace quorva {
namespace {

using nlohmann::json;

json erro(std::uint32_t r, const std::string& texto) { return json{{"t", "er"}, {"r", r}, {"e", texto}}; }

}  // namespace

json clipt(AmbienteArea& a, std::uint32_t r, const std::string& texto) {
  if (texto.size() >= kTextoGrandeDemais) return erro(r, "texto grande demais");
  if (Erro e = definirTextoNaAreaDeTransferencia(a, texto)) {
    logar("área de transferência (texto):", e->texto);
    return erro(r, e->texto);
  }
  return json{{"t", "clipt"}, {"r", r}, {"ok", true}};
}

json clipset(AmbienteArea& a, std::uint32_t r, const std::vector<std::string>& caminhos) {
  if (Erro e = definirArquivosNaAreaDeTransferencia(a, caminhos)) {
    logar("área de transferência (arquivos):", e->texto);
    return erro(r, "não foi possível preparar o Colar no cliente: " + e->texto);
  }
  logLinha(formatar("área de transferência: %d arquivo(s) colocados", caminhos.size()));
  return json{{"t", "clipset"}, {"r", r}, {"ok", true}};
}

json clipf(AmbienteArea& a, const DestinoArea& d, std::uint32_t r) {
  auto lista = arquivosDaAreaDeTransferencia(a);
  if (!lista) return erro(r, lista.falha().texto);
  MedidaLista medida(a.disco(), a.medida);
  std::vector<ItemCb> itens;
  std::int64_t ignorados = 0;
  for (const auto& caminho : *lista) {
    auto exame = examinarCopiado(a, caminho, d.pastas ? &medida : nullptr);
    if (!exame || (exame->item.d && !d.pastas)) {
      ++ignorados;
      continue;
    }
    itens.push_back(std::move(exame->item));
  }
  return json{{"t", "clipf"}, {"r", r}, {"items", itens}, {"ignorados", ignorados}};
}

json cbget(AmbienteArea& a, const DestinoArea& d, std::uint32_t r) {
  json resposta{{"t", "cbget"}, {"r", r}};
  if (!enviarAreaTransf(a, d, true)) resposta["vazio"] = true;
  return resposta;
}

}  // namespace quorva
