#include "rtc/espera_promessa.h"

#include <string>

namespace quorva {

struct EsperaPromessa::Estado {
  std::shared_ptr<Sincronia> s;
  bool respondida = false;  // guarded by s->mu
};

namespace {

// The promise's data reaches webrtcbin's thread through GLib's locks, which the thread sanitizer
// does not see: it is handed over under this lock and taken under it.
std::mutex muDados;

void aoMudar(GstPromise*, gpointer dados) {
  std::shared_ptr<EsperaPromessa::Estado> e;
  {
    std::lock_guard l(muDados);
    e = dadosDeC<std::shared_ptr<EsperaPromessa::Estado>>(dados);
  }
  {
    std::lock_guard l(e->s->mu);
    e->respondida = true;
  }
  e->s->cv.notify_all();
}

}  // namespace

EsperaPromessa::EsperaPromessa(std::shared_ptr<Sincronia> s)
    : e_(std::make_shared<Estado>(Estado{std::move(s), false})) {
  // The promise owns a copy of the shared state: it may answer after this object is gone.
  std::lock_guard l(muDados);
  p_.reset(gst_promise_new_with_change_func(aoMudar, dadosParaC(e_), liberarDadosC<std::shared_ptr<Estado>>));
}

Resultado<const GstStructure*> EsperaPromessa::aguardar(std::string_view prefixo,
                                                        std::chrono::milliseconds limite) {
  {
    const auto& s = e_->s;
    std::unique_lock l(s->mu);
    if (!s->cv.wait_for(l, limite, [&] { return e_->respondida || s->fechada; })) {
      return Falha{std::string(prefixo) + ": tempo esgotado"};
    }
    if (!e_->respondida) return Falha{std::string(prefixo) + ": conexão fechada"};
  }
  if (gst_promise_wait(p_.get()) != GST_PROMISE_RESULT_REPLIED) {
    return Falha{std::string(prefixo) + ": operação interrompida"};
  }
  const GstStructure* resposta = gst_promise_get_reply(p_.get());
  if (resposta != nullptr && gst_structure_has_field(resposta, "error")) {
    GError* bruto = nullptr;
    gst_structure_get(resposta, "error", G_TYPE_ERROR, &bruto, nullptr);
    const ErroG erro(bruto);
    return falhaDeGError(prefixo, erro.get());
  }
  return resposta;
}

}  // namespace quorva
