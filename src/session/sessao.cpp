#include "session/sessao.h"

#include <mutex>
#include <utility>

#include "base/tarefas.h"
#include "session/envio.h"
#include "session/registro_sessoes.h"

namespace quorva {

void Session::enviar(const nlohmann::json& v) { send(*this, v); }

std::shared_ptr<CanalDados> Session::canalControle() {
  std::lock_guard lk(registro->muSessoes);
  return ctl;
}

void Session::emTarefa(std::function<void(std::stop_token)> f) { tarefas->iniciar(std::move(f)); }

void Session::encerrarEstados() {
  for (const auto& e : estados_) e->encerrar();
}

}  // namespace quorva
