#include "screen/tarefa_mesa.h"

#include <condition_variable>
#include <mutex>

namespace quorva {
namespace {

struct Conclusao {
  std::mutex mu;
  std::condition_variable cv;
  bool feita = false;
};

}  // namespace

TarefaMesa::TarefaMesa(Mesa& mesa, LimitesMesa limites) : mesa_(mesa), limites_(limites) {}

bool TarefaMesa::naMesa(std::function<void()> f) {
  auto conclusao = std::make_shared<Conclusao>();
  auto embrulho = [this, f = std::move(f), conclusao] {
    if (!estado_) estado_ = mesa_.novoEstado();
    estado_->attach();
    f();
    {
      std::lock_guard lk(conclusao->mu);
      conclusao->feita = true;
    }
    conclusao->cv.notify_all();
  };
  if (!filaMesa_.postarAte(std::move(embrulho), limites_.vaga)) return false;
  std::unique_lock lk(conclusao->mu);
  return conclusao->cv.wait_for(lk, limites_.conclusao, [&] { return conclusao->feita; });
}

}  // namespace quorva
