#include "clipboard/itens_area.h"

#include <functional>
#include <string_view>

#include "files/caminhos.h"

namespace quorva {

void to_json(nlohmann::json& j, const ItemCb& item) {
  j = nlohmann::json{{"p", item.p}, {"n", item.n}, {"s", item.s}};
  if (item.d) j["d"] = true;
}

Resultado<Exame> examinarCopiado(AmbienteArea& a, const std::string& caminho, MedidaLista* medida) {
  auto final = a.politica.checar(caminho, false);
  if (!final) return final.falha();
  Disco& disco = a.disco();
  Exame e;
  e.item.p = *final;
  e.item.n = ultimoElemento(disco.estilo(), *final);
  // A folder is refused by abrirArquivo without waiting, so a file is tried first.
  auto arquivo = disco.abrirArquivo(*final);
  if (arquivo) {
    auto tamanho = (*arquivo)->tamanho();
    if (!tamanho) return tamanho.falha();
    e.item.s = *tamanho;
    return e;
  }
  if (!disco.abrirPasta(*final)) return arquivo.falha();
  e.item.d = true;
  if (medida) {
    const MedidaPasta m = medida->medir(*final);
    e.item.s = m.bytes;
    e.arquivosNaPasta = m.arquivos;
  }
  return e;
}

std::uint64_t impressaoLista(const std::vector<ItemCb>& itens) {
  std::string todos;
  for (const auto& i : itens) {
    // Each field with its length: no two different lists give the same text.
    for (const std::string* campo : {&i.p, &i.n}) {
      todos += std::to_string(campo->size());
      todos += ':';
      todos += *campo;
    }
    todos += std::to_string(i.s);
    todos += i.d ? 'd' : 'f';
  }
  return std::hash<std::string_view>{}(todos);
}

}  // namespace quorva
