#include "screen/tarefa_mesa.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorva {
namespace {

// The deskState of the desktop task, made on the task's thread at its first closure and destroyed
// there when the thread ends: an X connection must be closed by the thread that used it (Xlib hangs
// closing a lost one from another thread).
thread_local std::unique_ptr<EstadoMesa> estadoDaTarefa;
// Its clipboard, made from that deskState and destroyed before it.
thread_local std::unique_ptr<AreaTransferencia> areaDaTarefa;

struct Conclusao {
  std::mutex mu;
  std::condition_variable cv;
  bool feita = false;
};

}  // namespace

TarefaMesa::TarefaMesa(Mesa& mesa, LimitesMesa limites) : mesa_(mesa), limites_(limites) {}

bool TarefaMesa::naMesa(std::function<void(AreaTransferencia*)> f) {
  auto conclusao = std::make_shared<Conclusao>();
  auto embrulho = [this, f = std::move(f), conclusao] {
    if (!estadoDaTarefa) estadoDaTarefa = mesa_.novoEstado();
    estadoDaTarefa->attach();
    if (!areaDaTarefa) areaDaTarefa = mesa_.criarAreaTransferencia(*estadoDaTarefa);
    f(areaDaTarefa.get());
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
