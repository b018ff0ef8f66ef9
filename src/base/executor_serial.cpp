#include "base/executor_serial.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "base/registro.h"

namespace quorva {

struct ExecutorSerial::Estado {
  explicit Estado(std::string n) : nome(std::move(n)) {}

  const std::string nome;
  std::mutex mu;
  std::condition_variable temTarefa;
  std::condition_variable temVaga;
  std::deque<Tarefa> tarefas;
  bool aceitando = true;  // postar() takes tasks
  bool transbordou = false;  // a task was refused for the limit
  bool terminar = false;  // the thread ends once the queue is empty
  std::thread::id dono;
  std::shared_ptr<const std::function<void()>> aoTransbordar;

  void executar(Tarefa& tarefa) const {
    try {
      tarefa();
    } catch (const std::exception& x) {
      logar(nome + ": tarefa falhou:", x.what());
    } catch (...) {
      logar(nome + ": tarefa falhou");
    }
  }
};

ExecutorSerial::ExecutorSerial(std::string nome, std::optional<std::size_t> limite, AoEncher aoEncher)
    : limite_(limite), aoEncher_(aoEncher), e_(std::make_shared<Estado>(std::move(nome))) {
  std::unique_lock l(e_->mu);
  t_ = std::jthread([e = e_] {
    for (;;) {
      Tarefa tarefa;
      {
        std::unique_lock l(e->mu);
        e->temTarefa.wait(l, [&] { return !e->tarefas.empty() || e->terminar; });
        if (e->tarefas.empty()) return;
        tarefa = std::move(e->tarefas.front());
        e->tarefas.pop_front();
      }
      e->temVaga.notify_one();
      e->executar(tarefa);
    }
  });
  e_->dono = t_.get_id();
}

ExecutorSerial::~ExecutorSerial() {
  if (!t_.joinable()) return;
  if (nestaFila()) {
    parar();
    t_.detach();
  } else {
    encerrar();
  }
}

void ExecutorSerial::aoTransbordar(std::function<void()> f) {
  std::lock_guard l(e_->mu);
  e_->aoTransbordar = std::make_shared<const std::function<void()>>(std::move(f));
}

bool ExecutorSerial::postar(Tarefa tarefa) { return postarAte(std::move(tarefa), std::chrono::milliseconds(0)); }

bool ExecutorSerial::postarAte(Tarefa tarefa, std::chrono::milliseconds espera) {
  std::shared_ptr<const std::function<void()>> avisar;
  bool recusada = false;
  {
    std::unique_lock l(e_->mu);
    const auto temVaga = [&] { return !e_->aceitando || !limite_ || e_->tarefas.size() < *limite_; };
    if (!temVaga()) e_->temVaga.wait_for(l, espera, temVaga);
    if (!e_->aceitando) return false;
    if (e_->transbordou && aoEncher_ == AoEncher::recusarDaiEmDiante) return false;
    if (!temVaga()) {
      e_->transbordou = true;
      recusada = true;
      avisar = e_->aoTransbordar;
    } else {
      e_->tarefas.push_back(std::move(tarefa));
    }
  }
  if (recusada) {
    if (avisar && *avisar) (*avisar)();
    return false;
  }
  e_->temTarefa.notify_one();
  return true;
}

bool ExecutorSerial::postarSempre(Tarefa tarefa) {
  {
    std::lock_guard l(e_->mu);
    if (!e_->aceitando) return false;
    e_->tarefas.push_back(std::move(tarefa));
  }
  e_->temTarefa.notify_one();
  return true;
}

void ExecutorSerial::parar() {
  std::deque<Tarefa> descartadas;
  {
    std::lock_guard l(e_->mu);
    e_->aceitando = false;
    e_->terminar = true;
    descartadas.swap(e_->tarefas);
  }
  e_->temTarefa.notify_one();
  e_->temVaga.notify_all();
  // The dropped tasks are destroyed here, outside the lock: they may own anything.
}

void ExecutorSerial::encerrar() {
  parar();
  if (t_.joinable()) t_.join();
}

void ExecutorSerial::concluir() {
  {
    std::lock_guard l(e_->mu);
    e_->aceitando = false;
    e_->terminar = true;
  }
  e_->temTarefa.notify_one();
  e_->temVaga.notify_all();
  if (t_.joinable()) t_.join();
}

bool ExecutorSerial::nestaFila() const {
  std::lock_guard l(e_->mu);
  return std::this_thread::get_id() == e_->dono;
}

}  // namespace quorva
