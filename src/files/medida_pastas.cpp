/*
 * Walks folders through opened folder handles, charging each entry to a per-folder and a per-list
 * budget; medir caches each folder's figures so a repeat costs nothing.
 */
#include "files/medida_pastas.h"

#include "base/formato.h"
#include "base/registro.h"

namespace quorva {

MedidaLista::MedidaLista(Disco& disco, LimitesMedida limites, Relogio relogio)
    : disco_(disco), limites_(limites), relogio_(std::move(relogio)) {}

MedidaPasta MedidaLista::medir(const std::string& pasta) {
  if (const auto it = medidas_.find(pasta); it != medidas_.end()) return it->second;
  MedidaPasta m;
  if (!esgotada_) {
    const Instante agora = relogio_();
    // The list's deadline is fixed by the first folder actually walked.
    if (!prazoLista_) prazoLista_ = agora + limites_.tempoPorLista;
    if (auto raiz = disco_.abrirPasta(pasta)) percorrer(**raiz, m, agora + limites_.tempoPorPasta);
  }
  medidas_.emplace(pasta, m);
  return m;
}

bool MedidaLista::percorrer(PastaAberta& pasta, MedidaPasta& m, Instante prazoPasta) {
  auto itens = pasta.listar(true);
  // An unlistable folder adds nothing but does not stop its siblings.
  if (!itens) return true;
  for (const auto& i : *itens) {
    if (!gastarEntrada(prazoPasta)) return false;
    if (i.tipo == TipoEntrada::link) continue;
    if (i.tipo == TipoEntrada::pasta) {
      auto sub = pasta.abrirPasta(i.nome);
      if (sub && !percorrer(**sub, m, prazoPasta)) return false;
      continue;
    }
    if (!i.detalhes) continue;
    ++m.arquivos;
    m.bytes += i.tamanho;
    // Reaching the count ends this folder's walk: with the default 50000, the 50000th file is the
    // last counted.
    if (m.arquivos >= limites_.arquivosPorPasta) return false;
  }
  return true;
}

bool MedidaLista::gastarEntrada(Instante prazoPasta) {
  if (esgotada_) return false;
  const Instante agora = relogio_();
  // esgotada_ stays set, so the limit is logged once and every later entry is refused at once.
  if (entradas_ >= limites_.entradasPorLista || agora > *prazoLista_) {
    esgotada_ = true;
    logLinha(formatar("medida de pastas: limite da lista atingido (%d entradas ou %d ms); as pastas seguintes "
                      "ficam com o que foi contado",
                      limites_.entradasPorLista, limites_.tempoPorLista.count()));
    return false;
  }
  // The folder's own deadline stops only this folder; the list goes on.
  if (agora > prazoPasta) return false;
  ++entradas_;
  return true;
}

}  // namespace quorva
