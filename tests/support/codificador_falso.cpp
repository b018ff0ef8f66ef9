/*
 * Fakes an encoder source for tests. iniciar makes a record for each encoder, keeps it in the
 * shared Estado and returns an encoder that accepts or refuses frames by that record's flags. Each
 * encoder appends every offer to Estado under mu and notifies cv. Tests block in esperar on those
 * notifications and read copies through the accessors, which all take mu.
 */
#include "support/codificador_falso.h"

#include <algorithm>

namespace quorva::teste {
namespace {

class CodificadorFalso final : public Codificador {
 public:
  CodificadorFalso(std::shared_ptr<FonteCodificadorFalsa::Estado> e, std::shared_ptr<RegistroCodificador> r)
      : Codificador(r->srcW, r->srcH, r->w, r->h), e_(std::move(e)), r_(std::move(r)) {}
  ~CodificadorFalso() override { r_->destruido = true; }

  bool oferecer(const ImagemTela& imagem, std::chrono::steady_clock::time_point captura) override {
    // A frame is refused while the queue is marked full or once stop was called; aoAceitar runs
    // before mu is taken, so it can call the Estado accessors without blocking on mu.
    const bool aceito = !r_->cheio && !r_->parado;
    if (aceito && e_->aoAceitar) e_->aoAceitar(captura);
    std::lock_guard lk(e_->mu);
    e_->oferecidos.push_back({imagem.largura, imagem.altura, captura, aceito});
    e_->cv.notify_all();
    return aceito;
  }
  bool dead() const override { return r_->morto || r_->parado; }
  void stop() override {
    r_->parado = true;
    // Notifying under mu keeps a waiter that has just checked its condition, but not yet slept,
    // from missing the wakeup.
    std::lock_guard lk(e_->mu);
    e_->cv.notify_all();
  }

 private:
  std::shared_ptr<FonteCodificadorFalsa::Estado> e_;
  std::shared_ptr<RegistroCodificador> r_;
};

}  // namespace

bool FonteCodificadorFalsa::Estado::esperar(const std::function<bool()>& cond, std::chrono::milliseconds limite) {
  std::unique_lock lk(mu);
  return cv.wait_for(lk, limite, cond);
}

std::size_t FonteCodificadorFalsa::Estado::numIniciados() {
  std::lock_guard lk(mu);
  return iniciados.size();
}

std::shared_ptr<RegistroCodificador> FonteCodificadorFalsa::Estado::ultimo() {
  std::lock_guard lk(mu);
  return iniciados.empty() ? nullptr : iniciados.back();
}

std::vector<QuadroOferecido> FonteCodificadorFalsa::Estado::quadros() {
  std::lock_guard lk(mu);
  return oferecidos;
}

std::size_t FonteCodificadorFalsa::Estado::aceitos() {
  std::lock_guard lk(mu);
  return static_cast<std::size_t>(
      std::count_if(oferecidos.begin(), oferecidos.end(), [](const QuadroOferecido& q) { return q.aceito; }));
}

bool FonteCodificadorFalsa::preparar() {
  std::lock_guard lk(e_->mu);
  ++e_->preparacoes;
  e_->cv.notify_all();
  return e_->prepararResponde;
}

Resultado<std::unique_ptr<Codificador>> FonteCodificadorFalsa::iniciar(int srcW, int srcH, int w, int h) {
  std::lock_guard lk(e_->mu);
  // While falhaIniciar is set, every start fails and no encoder is recorded.
  if (e_->falhaIniciar) return Falha{*e_->falhaIniciar};
  auto r = std::make_shared<RegistroCodificador>();
  r->srcW = srcW;
  r->srcH = srcH;
  r->w = w;
  r->h = h;
  e_->iniciados.push_back(r);
  e_->cv.notify_all();
  return std::unique_ptr<Codificador>(std::make_unique<CodificadorFalso>(e_, r));
}

}  // namespace quorva::teste
