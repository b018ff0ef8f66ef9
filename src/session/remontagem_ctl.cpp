#include "session/remontagem_ctl.h"

#include "base/formato.h"
#include "base/registro.h"
#include "rtc/constantes_rtc.h"

namespace quorva {
namespace {

// The shortest piece that may have more of its text behind it: a cut between code points lands at
// most 3 bytes before the message limit.
constexpr std::size_t kMinPedaco = kMaxMensagemCanal - 3;

bool espacoJson(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void RemontagemCtl::Estrutura::avancar(std::string_view bytes) {
  for (const char c : bytes) {
    if (inicio == Inicio::outro || (inicio == Inicio::estrutura && json.profundidade() == 0)) return;
    if (inicio == Inicio::nada) {
      if (espacoJson(c)) continue;
      inicio = c == '{' || c == '[' ? Inicio::estrutura : Inicio::outro;
      if (inicio == Inicio::outro) return;
    }
    json.avancar(c);
  }
}

void RemontagemCtl::receber(std::string_view mensagem, const Servir& servir) {
  if (pendente_.empty() && !descartando_) {
    if (mensagem.size() < kMinPedaco) {
      servir(mensagem);
      return;
    }
    estrutura_ = {};
    estrutura_.avancar(mensagem);
    if (!estrutura_.aberta()) {
      servir(mensagem);
      return;
    }
    pendente_.assign(mensagem);
    return;
  }
  estrutura_.avancar(mensagem);
  const bool ultimo = mensagem.size() < kMinPedaco || !estrutura_.aberta();
  if (descartando_) {
    descartando_ = !ultimo;
    return;
  }
  if (pendente_.size() + mensagem.size() > kMaxTextoCanal) {
    logar(formatar("canal de controle: texto de mais de %d bytes descartado", kMaxTextoCanal));
    std::string().swap(pendente_);
    descartando_ = !ultimo;
    return;
  }
  pendente_.append(mensagem);
  if (!ultimo) return;
  const std::string texto = std::move(pendente_);
  pendente_.clear();
  servir(texto);
}

}  // namespace quorva
