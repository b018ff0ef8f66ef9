/*
 * Writes an upload under its side name in the target's folder and moves it into place at the end,
 * every name resolved through the one folder handle preparar obtained. preparar judges the folder
 * and the side path, abrirNovo or retomar give the file to write, and concluir or descartar
 * finish.
 */
#include "files/gravacao_lateral.h"

#include <tuple>
#include <utility>

#include "files/abertura.h"
#include "files/caminhos.h"

namespace quorva {

namespace {

// The size is set before the position: a 500-byte side file resumed at 300 is cut to 300 and
// written from there, and a shorter one is extended.
Erro posicionarEm(ArquivoAberto& f, std::int64_t tamanho) {
  if (Erro e = f.definirTamanho(tamanho)) return e;
  return f.posicionar(tamanho);
}

}  // namespace

std::string nomeParcial(std::string_view nome) {
  std::string parcial = ".";
  parcial += nome;
  parcial += ".quorva-parcial";
  return parcial;
}

std::int64_t tamanhoRetomavel(PastaAberta& pasta, const std::string& nome) {
  // Only a side file the agent made opens here; one whose size cannot be read gives -1 rather than
  // falling back to the target.
  if (auto parcial = pasta.abrirArquivoProprio(nomeParcial(nome))) {
    auto tamanho = (*parcial)->tamanho();
    return tamanho ? *tamanho : -1;
  }
  auto info = pasta.detalhes(nome);
  return info && info->tipo == TipoEntrada::arquivo && info->detalhes ? info->tamanho : -1;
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

Resultado<GravacaoLateral::Aberto> GravacaoLateral::abrirNovo() {
  descartar();
  auto f = pasta_->criarArquivoPrivado(parcial_);
  if (!f) return f.falha();
  return Aberto{std::move(*f), true};
}

Resultado<GravacaoLateral::Aberto> GravacaoLateral::retomar(std::int64_t tamanho) {
  Aberto a;
  if (auto parcial = pasta_->abrirArquivoProprio(parcial_)) {
    a = Aberto{std::move(*parcial), true};
  } else {
    // Whatever else is under the side name is never continued nor moved into place.
    descartar();
    auto alvo = pasta_->criarArquivo(nome_);
    if (!alvo) return alvo.falha();
    // With lateral false the bytes go straight into the target.
    a = Aberto{std::move(*alvo), false};
  }
  if (Erro e = posicionarEm(*a.arquivo, tamanho)) return *e;
  return a;
}

Erro GravacaoLateral::concluir() { return pasta_->substituir(parcial_, nome_); }

void GravacaoLateral::descartar() { std::ignore = pasta_->apagarArquivo(parcial_); }

}  // namespace quorva
