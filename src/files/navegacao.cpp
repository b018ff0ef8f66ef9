#include "files/navegacao.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "files/abertura.h"
#include "files/caminhos.h"
#include "files/recusa.h"

namespace quorva {
namespace {

using nlohmann::json;

json item(const std::string& nome, bool pasta, std::int64_t tamanho, std::int64_t modificado) {
  return {{"n", nome}, {"d", pasta}, {"s", tamanho}, {"m", modificado}};
}

void listarUnidades(const ContextoArquivos& c, std::uint32_t r) {
  json itens = json::array();
  for (const std::string& u : c.politica.disco().unidades()) itens.push_back(item(u, true, 0, 0));
  responder(c.canal, {{"t", "ls"}, {"r", r}, {"p", "."}, {"items", std::move(itens)}});
}

}  // namespace

void list(const ContextoArquivos& c, std::uint32_t r, const std::string& p) {
  if (p.empty()) {
    listarUnidades(c, r);
    return;
  }
  auto final = c.politica.checar(p, false);
  if (!final) {
    bloqueado(c, "ls", final.falha(), r, p);
    return;
  }
  auto pasta = abrirPastaParaLer(c.politica, *final);
  if (!pasta) {
    if (ehRecusa(pasta.falha())) {
      bloqueado(c, "ls", pasta.falha(), r, p);
    } else {
      responderErro(c.canal, r, pasta.falha().texto);
    }
    return;
  }
  // Names and kinds of every entry, then the details of only those that are listed: a folder of a
  // million entries costs one read of names, not a million look-ups.
  auto entradas = (*pasta)->listar(false);
  if (!entradas) {
    responderErro(c.canal, r, entradas.falha().texto);
    return;
  }
  json itens;  // null when the folder is empty
  const std::size_t n = std::min(entradas->size(), kLimiteListagem);
  for (std::size_t i = 0; i < n; ++i) {
    const InfoEntrada& e = (*entradas)[i];
    auto d = (*pasta)->detalhes(e.nome);
    if (d && d->detalhes) {
      itens.push_back(item(e.nome, d->tipo == TipoEntrada::pasta, d->tamanho, d->modificado));
    } else {
      itens.push_back(item(e.nome, e.tipo == TipoEntrada::pasta, 0, 0));
    }
  }
  responder(c.canal, {{"t", "ls"}, {"r", r}, {"p", limpar(c.politica.estilo(), *final)}, {"items", std::move(itens)}});
}

}  // namespace quorva
