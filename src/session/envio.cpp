#include "session/envio.h"

#include "session/registro_sessoes.h"

namespace quorva {

void send(Session& s, const nlohmann::json& v) {
  std::shared_ptr<CanalDados> ctl;
  {
    std::lock_guard lk(s.registro->muSessoes);
    ctl = s.ctl;
  }
  if (!ctl) return;
  // nlohmann::json keeps object keys sorted; invalid UTF-8 is replaced rather than thrown on.
  [[maybe_unused]] const Erro e = ctl->enviarTexto(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace quorva
