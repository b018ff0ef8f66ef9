#include "files/gravacao_lateral.h"

#include <tuple>
#include <utility>

#include "files/abertura.h"
#include "files/caminhos.h"

namespace quorva {

std::string nomeParcial(std::string_view nome) {
  std::string parcial = ".";
  parcial += nome;
  parcial += ".quorva-parcial";
  return parcial;
}

Resultado<GravacaoLateral> GravacaoLateral::preparar(const PoliticaCaminhos& politica, const std::string& final) {
  auto destino = prepararGravacao(politica, final);
  if (!destino) return destino.falha();
  GravacaoLateral g(std::move(destino->pasta), std::move(destino->nome));
  // The side file is written as much as the target, so a rule naming it must hold too.
  auto lado = politica.checar(juntar(politica.estilo(), destino->caminhoPasta, g.parcial_), true);
  if (!lado) return lado.falha();
  return g;
}

bool GravacaoLateral::haParcial() { return pasta_->detalhes(parcial_).ok(); }

Resultado<std::unique_ptr<ArquivoAberto>> GravacaoLateral::abrir(bool parcial, std::int64_t tamanho) {
  auto f = pasta_->criarArquivo(parcial ? parcial_ : nome_);
  if (!f) return f.falha();
  if (Erro e = (*f)->definirTamanho(tamanho)) return *e;
  if (Erro e = (*f)->posicionar(tamanho)) return *e;
  return std::move(*f);
}

Erro GravacaoLateral::concluir() { return pasta_->renomear(parcial_, nome_); }

void GravacaoLateral::descartar() { std::ignore = pasta_->apagarArquivo(parcial_); }

}  // namespace quorva
