#include "session/qualidade.h"

#include <memory>
#include <string>
#include <system_error>

#include "base/data_hora.h"

namespace quorva {
namespace {

constexpr const char* nomeAtual = "qualidade.log";
constexpr const char* nomeAnterior = "qualidade.log.1";

std::shared_ptr<ArquivoLog> abrirParaAcrescentar(const std::filesystem::path& caminho) {
  auto arquivo = abrirArquivoLog(caminho);
  return arquivo ? std::move(*arquivo) : nullptr;
}

}  // namespace

LogQualidade::LogQualidade(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

void LogQualidade::removerAntigos() {
  const auto agora = std::filesystem::file_time_type::clock::now();
  for (const char* nome : {nomeAtual, nomeAnterior}) {
    const auto caminho = pasta_ / nome;
    std::error_code erro;
    const auto escrito = std::filesystem::last_write_time(caminho, erro);
    if (!erro && agora - escrito > idadeMaximaQualidade) std::filesystem::remove(caminho, erro);
  }
}

bool LogQualidade::abrir() {
  arquivo_ = abrirParaAcrescentar(pasta_ / nomeAtual);
  return arquivo_ != nullptr;
}

bool LogQualidade::rodar() {
  arquivo_.reset();
  const auto atual = pasta_ / nomeAtual;
  const auto anterior = pasta_ / nomeAnterior;
  std::error_code erro;
  std::filesystem::remove(anterior, erro);
  std::filesystem::rename(atual, anterior, erro);
  if (!abrir()) return false;
  // A failed rename leaves the old file in place; the next attempt then comes one generation later
  // instead of at every line.
  proximaRotacao_ = arquivo_->tamanho() + limiteQualidadeBytes;
  return true;
}

void LogQualidade::escrever(std::string_view texto) noexcept {
  try {
    std::string linha = carimboLocal('-');
    linha += ' ';
    linha += texto;
    linha += '\n';

    std::lock_guard trava(muQualidade_);
    if (!antigosRemovidos_) {
      antigosRemovidos_ = true;
      removerAntigos();
    }
    if (!arquivo_ && !abrir()) return;
    if (arquivo_->tamanho() > proximaRotacao_ && !rodar()) return;
    arquivo_->anexar(linha);
  } catch (...) {
    // The quality log swallows its own faults.
  }
}

namespace {

std::mutex muInstancia;
std::shared_ptr<LogQualidade> instancia;  // guarded by muInstancia

}  // namespace

void definirPastaQualidade(std::filesystem::path pasta) {
  auto novo = std::make_shared<LogQualidade>(std::move(pasta));
  std::lock_guard trava(muInstancia);
  instancia = std::move(novo);
}

void logQLinha(std::string_view texto) noexcept {
  std::shared_ptr<LogQualidade> log;
  {
    std::lock_guard trava(muInstancia);
    log = instancia;
  }
  if (log) log->escrever(texto);
}

}  // namespace quorva
