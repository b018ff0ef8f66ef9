#include "ui/desenho.h"

#include <algorithm>
#include <cmath>

namespace quorva {
namespace {

// NaN has no place to clamp to: it takes the near edge, 0, rather than poisoning the painter's
// integer conversion. Infinities clamp like any other value.
double limitar(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

Desenho::Desenho(JanelaDesenho& janela, Agendar agendar, Agora agora)
    : janela_(janela), agendar_(std::move(agendar)), agora_(std::move(agora)) {}

void Desenho::desenhoRecebido(const void* sessao, std::string_view acao, std::int64_t i,
                              std::span<const PontoNormal> pts) {
  if (acao == "c") return drLimpar();
  if (acao == "off") return drFechar();
  if (acao != "p" || pts.empty() || pts.size() > maxPontosPedido) return;

  bool estavaAberta = false;
  bool agendar = false;
  Relogio::time_point prazo;
  {
    std::lock_guard lk(mu_);
    sessaoDesenho_ = sessao;
    auto traco = std::find_if(tracos_.begin(), tracos_.end(), [i](const drTraco& t) { return t.id == i; });
    if (traco == tracos_.end()) {
      if (tracos_.size() >= maxTracos) return;
      traco = tracos_.insert(tracos_.end(), drTraco{i, {}});
    }
    const std::size_t cabem = maxPontosTraco - std::min(maxPontosTraco, traco->pts.size());
    for (const PontoNormal& p : pts.first(std::min(cabem, pts.size()))) {
      traco->pts.push_back({limitar(p.x), limitar(p.y)});
    }
    prazo = agora_() + ociosoDesenho;
    prazo_ = prazo;
    if (!itemAgendado_) {
      itemAgendado_ = true;
      agendar = true;
    }
    estavaAberta = janelaAberta_;
    janelaAberta_ = true;
  }
  if (agendar) agendarPrazo(prazo);
  if (!estavaAberta) {
    try {
      janela_.abrir();
    } catch (...) {
      // No thread started, so none will clear the flag: the next "p" tries again.
      janelaSaiu();
      throw;
    }
  }
  janela_.repintar();
}

void Desenho::agendarPrazo(Relogio::time_point quando) {
  if (agendar_(quando, [this] { prazoChegou(); })) return;
  std::lock_guard lk(mu_);
  itemAgendado_ = false;  // the next accepted "p" tries again
}

void Desenho::prazoChegou() {
  std::optional<Relogio::time_point> reagendar;
  {
    std::lock_guard lk(mu_);
    itemAgendado_ = false;
    if (!prazo_) return;  // stopped by drFechar since
    if (agora_() < *prazo_) {
      // Points came after this item was scheduled: wait for the deadline they set.
      itemAgendado_ = true;
      reagendar = prazo_;
    } else {
      // Decided and cleared in one hold of the lock, so a "p" arriving now is not lost with it.
      esquecerTudo();
    }
  }
  if (reagendar) return agendarPrazo(*reagendar);
  janela_.fechar();
}

void Desenho::esquecerTudo() {
  tracos_.clear();
  sessaoDesenho_ = nullptr;
  prazo_.reset();
}

void Desenho::drLimpar() {
  {
    std::lock_guard lk(mu_);
    tracos_.clear();
  }
  janela_.repintar();
}

void Desenho::drFechar() {
  {
    std::lock_guard lk(mu_);
    esquecerTudo();
  }
  janela_.fechar();
}

void Desenho::drSessaoSaiu(const void* sessao, bool ultima) {
  bool fechar = ultima;
  {
    std::lock_guard lk(mu_);
    fechar = fechar || (sessaoDesenho_ != nullptr && sessao == sessaoDesenho_);
  }
  if (fechar) drFechar();
}

void Desenho::janelaSaiu() {
  std::lock_guard lk(mu_);
  janelaAberta_ = false;
}

bool Desenho::janelaAberta() const {
  std::lock_guard lk(mu_);
  return janelaAberta_;
}

}  // namespace quorva
