/*
 * Runs signalling payloads on a fixed pool with one worker per slot of VagasMensagens. tratar
 * takes a slot, queues the task and wakes one worker. A worker runs the handler, gives the slot
 * back and signals ocioso_ once the queue is empty and nothing is running. Workers leave only when
 * the queue is empty, so destruction still runs every accepted task.
 */
#include "signal/entrada_mensagens.h"

#include <exception>

#include "base/formato.h"
#include "base/registro.h"
#include "signal/parametros_mqtt.h"

namespace quorva {

EntradaMensagens::EntradaMensagens(VagasMensagens& vagas) : vagas_(vagas) {
  trabalhadores_.reserve(static_cast<std::size_t>(vagas_.total()));
  for (int i = 0; i < vagas_.total(); ++i) trabalhadores_.emplace_back([this] { trabalhar(); });
}

EntradaMensagens::~EntradaMensagens() {
  {
    std::lock_guard lk(mu_);
    encerrando_ = true;
  }
  temTarefa_.notify_all();
  // jthread destruction joins; each worker exits only after the queue is drained.
  trabalhadores_.clear();  // joins
}

bool EntradaMensagens::tratar(std::string_view payload, const std::shared_ptr<const TratadorMensagem>& tratador) {
  if (!vagas_.tentarTomar()) {
    descartar();
    return false;
  }
  {
    std::lock_guard lk(mu_);
    fila_.push_back(Tarefa{std::string(payload), tratador});
  }
  temTarefa_.notify_one();
  return true;
}

void EntradaMensagens::descartar() {
  const std::uint64_t n = descartadas_.fetch_add(1, std::memory_order_relaxed) + 1;
  // Logs the first drop, then once every kIntervaloAvisoDescartes drops: with an interval of k,
  // drops 1, k+1 and 2k+1 are logged.
  if (n % kIntervaloAvisoDescartes == 1)
    logLinha(formatar("mensagens descartadas por excesso de carga (%d até agora)", n));
}

void EntradaMensagens::aguardarTratamentos() {
  std::unique_lock lk(mu_);
  ocioso_.wait(lk, [this] { return fila_.empty() && emAndamento_ == 0; });
}

void EntradaMensagens::trabalhar() {
  std::unique_lock lk(mu_);
  for (;;) {
    temTarefa_.wait(lk, [this] { return !fila_.empty() || encerrando_; });
    // Woken with an empty queue only when encerrando_ is set.
    if (fila_.empty()) return;
    Tarefa tarefa = std::move(fila_.front());
    fila_.pop_front();
    // Counted before unlocking so aguardarTratamentos cannot see the intake idle between pop and
    // run.
    ++emAndamento_;
    lk.unlock();

    // A faulty handler must not take the worker down nor keep its slot.
    try {
      (*tarefa.tratador)(tarefa.payload);
    } catch (const std::exception& e) {
      logar("falha ao tratar mensagem:", e.what());
    } catch (...) {
      logar("falha ao tratar mensagem");
    }
    // Frees the payload and the handler reference before the slot is returned, so the memory held
    // stays bounded by the slots.
    tarefa = {};
    vagas_.devolver();

    lk.lock();
    if (--emAndamento_ == 0 && fila_.empty()) ocioso_.notify_all();
  }
}

}  // namespace quorva
