#include "session/qualidade.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>

#include "core/data_hora.h"
#include "core/escrever_tudo.h"

namespace quorva {
namespace {

constexpr const char* nomeAtual = "qualidade.log";
constexpr const char* nomeAnterior = "qualidade.log.1";

Descritor abrirParaAcrescentar(const std::filesystem::path& caminho) {
  return Descritor(::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
}

}  // namespace

LogQualidade::LogQualidade(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

void LogQualidade::removerAntigos() {
  const std::time_t agora = std::time(nullptr);
  for (const char* nome : {nomeAtual, nomeAnterior}) {
    const auto caminho = pasta_ / nome;
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) continue;
    if (agora - st.st_mtime > idadeMaximaQualidade.count()) ::unlink(caminho.c_str());
  }
}

bool LogQualidade::abrir() {
  Descritor fd = abrirParaAcrescentar(pasta_ / nomeAtual);
  if (!fd) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return false;
  arquivo_ = std::move(fd);
  tamanho_ = static_cast<std::uintmax_t>(st.st_size);
  return true;
}

bool LogQualidade::rodar() {
  arquivo_.fechar();
  const auto atual = pasta_ / nomeAtual;
  const auto anterior = pasta_ / nomeAnterior;
  ::unlink(anterior.c_str());
  // A failed rename leaves the old file in place; the size restarts at zero all the same, so the
  // next attempt comes one generation later instead of at every line.
  ::rename(atual.c_str(), anterior.c_str());
  arquivo_ = abrirParaAcrescentar(atual);
  tamanho_ = 0;
  return arquivo_.valido();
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
    if (tamanho_ > limiteQualidadeBytes && !rodar()) return;
    if (escreverTudo(arquivo_.get(), linha)) tamanho_ += linha.size();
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
