#include "session/envio.h"

#include "files/contexto.h"
#include "session/registro_sessoes.h"

namespace quorva {

void send(Session& s, const nlohmann::json& v) {
  std::shared_ptr<CanalDados> ctl;
  {
    std::lock_guard lk(s.registro->muSessoes);
    ctl = s.ctl;
  }
  if (!ctl) return;
  responder(*ctl, v);
}

}  // namespace quorva
