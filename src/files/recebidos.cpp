#include "files/recebidos.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/registro.h"
#include "files/caminhos.h"
#include "files/gravacao_lateral.h"

namespace quorva {

namespace {

// The last element of a name as the panel sent it, whatever its separators.
std::string_view ultimaParte(std::string_view nome) {
  const auto barra = nome.find_last_of("/\\");
  return barra == std::string_view::npos ? nome : nome.substr(barra + 1);
}

}  // namespace

// The file being received: written under its side name, moved over the target at "fe". There is
// no resume on this route, so a side file that is not completed is removed.
struct RecebimentoTela::Aberto {
  GravacaoLateral destino;
  std::unique_ptr<ArquivoAberto> f;
  std::int64_t recebidos = 0;
  // The first write that failed: the file is then incomplete and never replaces the target.
  std::optional<Falha> falhaGravacao;

  void descartar() {
    f.reset();
    destino.descartar();
  }
};

// Out of line: Aberto is complete only here.
RecebimentoTela::RecebimentoTela(PoliticaCaminhos& politica) : politica_(politica) {}

RecebimentoTela::~RecebimentoTela() { fechar(); }

void RecebimentoTela::inicio(const std::string& nome) {
  std::lock_guard lk(mu_);
  if (aberto_) std::exchange(aberto_, nullptr)->descartar();

  const std::string_view ultimo = ultimaParte(nome);
  if (ultimo.empty() || ultimo == "." || ultimo == "..") {
    logar("arquivo:", "nome de arquivo inválido");
    return;
  }
  auto final = politica_.checar(juntar(politica_.estilo(), politica_.disco().pastaRecebidos(), ultimo), true);
  if (!final) {
    logar("arquivo:", final.falha().texto);
    return;
  }
  auto destino = GravacaoLateral::preparar(politica_, *final);
  if (!destino) {
    logar("arquivo:", destino.falha().texto);
    return;
  }
  auto novo = destino->abrirNovo();
  if (!novo) {
    logar("arquivo:", novo.falha().texto);
    return;
  }
  aberto_ = std::make_unique<Aberto>(Aberto{
      .destino = std::move(*destino), .f = std::move(novo->arquivo), .recebidos = 0, .falhaGravacao = std::nullopt});
}

void RecebimentoTela::dados(std::span<const std::uint8_t> bytes) {
  std::lock_guard lk(mu_);
  if (!aberto_) return;
  const std::int64_t limite = politica_.limitePutBytes();
  const auto n = static_cast<std::int64_t>(bytes.size());
  if (limite > 0 && n > limite - aberto_->recebidos) {
    std::exchange(aberto_, nullptr)->descartar();
    logar("política: envio interrompido (limite put_max_mb)");
    return;
  }
  aberto_->recebidos += n;
  if (aberto_->falhaGravacao) return;
  if (Erro e = aberto_->f->escrever(bytes)) aberto_->falhaGravacao = *e;
}

void RecebimentoTela::fim() {
  std::lock_guard lk(mu_);
  if (!aberto_) return;
  auto a = std::exchange(aberto_, nullptr);
  Erro e = a->falhaGravacao ? Erro{*a->falhaGravacao} : a->f->fechar();
  if (!e) e = a->destino.concluir();
  if (e) {
    a->descartar();
    logar("arquivo:", e->texto);
    return;
  }
  logar("arquivo recebido");
}

void RecebimentoTela::fechar() {
  std::lock_guard lk(mu_);
  if (aberto_) std::exchange(aberto_, nullptr)->descartar();
}

}  // namespace quorva
