#include "files/busca.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/data_hora.h"
#include "base/formato.h"
#include "base/minusculas.h"
#include "base/registro.h"
#include "base/utf8.h"
#include "files/abertura.h"
#include "files/caminhos.h"
#include "files/recusa.h"

namespace quorva {
namespace {

using nlohmann::json;

// Folders deeper than this below the root are not entered: each level of the walk holds its
// folder open, and a tree (or a loop of bind mounts) can be deeper than descriptors allow.
constexpr std::size_t kProfundidadeBusca = 64;
// The session's end and the clock are looked at once per this many entries.
constexpr std::size_t kPassoVerificacao = 256;

// One folder being walked: its entries in name order and the next one to visit.
struct Nivel {
  std::unique_ptr<PastaAberta> dono;  // none for the root, which the caller owns
  PastaAberta* pasta = nullptr;
  std::vector<InfoEntrada> entradas;
  std::size_t proxima = 0;
  std::string caminho;   // the folder's path, below the root's final path
  std::string relativo;  // its path relative to the root; empty for the root
};

itemBusca acerto(PastaAberta& pasta, const InfoEntrada& e, std::string relativo) {
  itemBusca item{std::move(relativo), e.tipo == TipoEntrada::pasta, 0, 0};
  auto d = pasta.detalhes(e.nome);
  if (d && d->detalhes) {
    item.m = d->modificado;
    if (!item.d) item.s = d->tamanho;
  }
  return item;
}

}  // namespace

ResultadoBusca buscarNomes(const PoliticaCaminhos& politica, PastaAberta& raiz, const std::string& caminhoRaiz,
                           const std::string& texto, const LimitesBusca& limites, std::stop_token fim) {
  ResultadoBusca resultado;
  const std::string agulha = minusculas(aparar(texto));
  const EstiloCaminho estilo = politica.estilo();
  const auto inicio = std::chrono::steady_clock::now();
  // Names and kinds only: details are read for hits alone.
  auto doRaiz = raiz.listar(false);
  if (!doRaiz) return resultado;
  std::vector<Nivel> pilha;
  pilha.reserve(kProfundidadeBusca);
  pilha.push_back(Nivel{nullptr, &raiz, std::move(*doRaiz), 0, caminhoRaiz, ""});
  std::size_t visitas = 0;
  while (!pilha.empty()) {
    Nivel& nivel = pilha.back();
    if (nivel.proxima == nivel.entradas.size()) {
      pilha.pop_back();
      continue;
    }
    const InfoEntrada& e = nivel.entradas[nivel.proxima++];
    if (++visitas % kPassoVerificacao == 0) {
      if (fim.stop_requested()) {
        resultado.motivo = "encerrada";
        break;
      }
      if (std::chrono::steady_clock::now() - inicio > limites.tempo) {
        resultado.motivo = "tempo";
        break;
      }
    }
    if (visitas > limites.visitas) {
      resultado.motivo = "itens";
      break;
    }
    // Links and other irregular entries are neither judged, matched nor entered.
    if (e.tipo != TipoEntrada::arquivo && e.tipo != TipoEntrada::pasta) continue;
    std::string caminho = juntar(estilo, nivel.caminho, e.nome);
    // A refused folder is skipped whole, a refused file passed over.
    if (politica.regrasPermitem(caminho, caminho, false)) continue;
    std::string relativo = nivel.relativo.empty() ? e.nome : juntar(estilo, nivel.relativo, e.nome);
    if (minusculas(e.nome).find(agulha) != std::string::npos) {
      resultado.itens.push_back(acerto(*nivel.pasta, e, relativo));
      if (resultado.itens.size() >= limites.resultados) {
        resultado.motivo = "resultados";
        break;
      }
    }
    if (e.tipo != TipoEntrada::pasta || pilha.size() >= kProfundidadeBusca) continue;
    // A folder that cannot be opened or read is skipped whole.
    auto sub = nivel.pasta->abrirPasta(e.nome);
    if (!sub) continue;
    auto entradas = (*sub)->listar(false);
    if (!entradas) continue;
    PastaAberta* aberta = sub->get();
    pilha.push_back(Nivel{std::move(*sub), aberta, std::move(*entradas), 0, std::move(caminho), std::move(relativo)});
  }
  return resultado;
}

void buscar(const ContextoArquivos& c, std::uint32_t r, const std::string& p, const std::string& q,
            const LimitesBusca& limites) {
  if (aparar(q).empty() || p.empty()) {
    responderErro(c.canal, r, "abra uma pasta e digite o que procurar");
    return;
  }
  auto final = c.politica.checar(p, false);
  if (!final) {
    bloqueado(c, "find", final.falha(), r, p);
    return;
  }
  const auto inicio = std::chrono::steady_clock::now();
  ResultadoBusca resultado;
  // A root that cannot be read is a search that found nothing.
  auto raiz = abrirPastaParaLer(c.politica, *final);
  if (raiz) {
    resultado = buscarNomes(c.politica, **raiz, *final, q, limites, c.fim);
  } else if (ehRecusa(raiz.falha())) {
    bloqueado(c, "find", raiz.falha(), r, p);
    return;
  }
  const auto duracao = std::chrono::round<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  const std::string limpo = limpar(c.politica.estilo(), *final);
  logLinha(formatar("busca: %d resultado(s) em %s (%s)%s", resultado.itens.size(), limpo, textoDuracao(duracao),
                    resultado.motivo.empty() ? "" : ", parou: " + resultado.motivo));
  json itens = json::array();
  for (const itemBusca& i : resultado.itens) itens.push_back({{"n", i.n}, {"d", i.d}, {"s", i.s}, {"m", i.m}});
  responder(c.canal, {{"t", "fd"}, {"r", r}, {"p", limpo}, {"items", std::move(itens)}, {"cortado", resultado.motivo}});
}

}  // namespace quorva
