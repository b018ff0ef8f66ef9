/*
 * Runs each opened window on a jthread of its own. LacoJanela attaches to the session's display,
 * makes the JanelaX11, then loops over posted work, X events and painting, waiting in poll on an
 * eventfd and the connection's descriptor. Other threads reach the loop through FioJanelaX11,
 * which queues a task or raises the close flag under EstadoFio's mutex and then writes the
 * eventfd. Each verification period the loop reattaches and remakes the window when the display's
 * generation changed or there is no window. On exit the thread refuses further posts, drops queued
 * work, calls aoSair, destroys the controller and marks itself ended, so a later abrir() joins it.
 */
#include "platform/linux/ui/ui_x11.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <utility>

#include "base/registro.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/ui/janela_x11.h"
#include "platform/linux/x11/estado_mesa_x11.h"

namespace quorva {

using Tarefa = std::function<void(ControleJanela&, JanelaAberta&)>;

// What a window's thread and the FioJanela handed out share.
struct UiX11::EstadoFio {
  std::mutex mu;
  std::deque<Tarefa> fila;
  bool fecharPedido = false;
  bool encerrado = false;  // the loop has ended: nothing more is taken
  bool terminado = false;  // the thread has done everything but return
  // Writes to a nonblocking eventfd add to a counter that one read resets, so several wakes before
  // the loop reads cost a single poll return.
  Descritor acorda{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};

  void acordar() {
    const std::uint64_t um = 1;
    // A failed write is ignored, and the loop still wakes at its next timeout.
    [[maybe_unused]] const auto n = ::write(acorda.get(), &um, sizeof um);
  }
  void esvaziarAcorda() {
    std::uint64_t n = 0;
    [[maybe_unused]] const auto r = ::read(acorda.get(), &n, sizeof n);
  }
};

namespace {

using Relogio = std::chrono::steady_clock;

class FioJanelaX11 final : public FioJanela {
 public:
  explicit FioJanelaX11(std::shared_ptr<UiX11::EstadoFio> e) : e_(std::move(e)) {}

  void postar(Tarefa f) override {
    {
      const std::lock_guard<std::mutex> l(e_->mu);
      // Once the loop has ended, a posted task is dropped here unrun.
      if (e_->encerrado) return;
      e_->fila.push_back(std::move(f));
    }
    e_->acordar();
  }

  void fechar() override {
    {
      const std::lock_guard<std::mutex> l(e_->mu);
      // Closing is a flag rather than a task, so it is seen even when no window exists and ends
      // the loop on its next turn.
      e_->fecharPedido = true;
    }
    e_->acordar();
  }

 private:
  std::shared_ptr<UiX11::EstadoFio> e_;
};

// The window's thread from the first connection to aoSair.
class LacoJanela {
 public:
  LacoJanela(std::shared_ptr<UiX11::EstadoFio> e, const OrigemSessaoX11& origem, std::chrono::milliseconds verificacao,
             OpcoesJanela opcoes, ControleJanela& controle)
      : e_(std::move(e)), mesa_(origem), verificacao_(verificacao), opcoes_(std::move(opcoes)), controle_(controle) {}

  void rodar() {
    // Without the eventfd the loop could not be woken, so no window is made.
    if (!e_->acorda) {
      logar("janela", opcoes_.titulo, "sem descritor para acordar o laço");
      return;
    }
    mesa_.attach();
    if (mesa_.conexao() == nullptr) {
      logar("janela", opcoes_.titulo, "sem display");
      return;
    }
    auto proxima = Relogio::now() + verificacao_;
    bool refazerAgora = true;
    for (;;) {
      // What the controller throws is logged; the window goes on.
      try {
        // refazer runs on entry and after a generation change. An exception from refazer or turno
        // is logged, and the loop goes on to wait.
        if (std::exchange(refazerAgora, false)) refazer();
        if (!turno()) return;
      } catch (const std::exception& ex) {
        logar("janela", opcoes_.titulo, "falhou:", ex.what());
      }
      if (Relogio::now() >= proxima) {
        proxima = Relogio::now() + verificacao_;
        mesa_.attach();
        // The window is remade when it failed to come up or the display's generation changed.
        // continue skips the wait so that this happens at once.
        refazerAgora = !janela_ || mesa_.geracao() != geracao_;
        if (refazerAgora) continue;
      }
      esperar(proxima);
    }
  }

 private:
  // The window on the display the desktop is on now; the controller keeps its state.
  void refazer() {
    // The old window is destroyed before the new one is made on the new connection.
    janela_.reset();
    geracao_ = mesa_.geracao();
    janela_ = JanelaX11::criar(mesa_.conexaoCompartilhada(), opcoes_, controle_);
    if (janela_) controle_.aberta(*janela_);
  }

  // Posted work, the window's events and its painting; false once the window is to end.
  bool turno() {
    std::deque<Tarefa> tarefas;
    {
      const std::lock_guard<std::mutex> l(e_->mu);
      if (e_->fecharPedido) return false;
      // With no window (its display gone) posted work waits for the next one.
      if (janela_) tarefas.swap(e_->fila);
    }
    while (!tarefas.empty()) {
      Tarefa t = std::move(tarefas.front());
      tarefas.pop_front();
      // Tasks run in the order they were posted. A task that asks to close ends the loop, and the
      // tasks after it are destroyed with the local deque.
      t(controle_, *janela_);
      if (janela_->fechamentoPedido()) return false;
    }
    if (!janela_) return true;
    janela_->atender();
    return !janela_->fechamentoPedido();
  }

  void esperar(Relogio::time_point ate) {
    pollfd p[2] = {{e_->acorda.get(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t n = 1;
    if (janela_ && !janela_->perdida()) {
      // Events already read into Xlib's queue do not show on the descriptor, so the wait is
      // skipped to handle them.
      if (janela_->temEventos()) return;
      p[1].fd = janela_->descritor();
      n = 2;
    }
    // Rounded up so the wait does not end just before the deadline and spin. When the deadline has
    // passed, poll is not called.
    const auto resta = std::chrono::ceil<std::chrono::milliseconds>(ate - Relogio::now());
    if (resta.count() > 0) ::poll(p, n, static_cast<int>(resta.count()));
    // The eventfd is drained only when it signalled, so a wake written later still gets through.
    if ((p[0].revents & POLLIN) != 0) e_->esvaziarAcorda();
  }

  std::shared_ptr<UiX11::EstadoFio> e_;
  EstadoMesaX11 mesa_;
  const std::chrono::milliseconds verificacao_;
  const OpcoesJanela opcoes_;
  ControleJanela& controle_;
  std::unique_ptr<JanelaX11> janela_;
  std::uint64_t geracao_ = 0;
};

}  // namespace

UiX11::UiX11() : UiX11(OrigemSessaoX11::doSistema()) {}

UiX11::UiX11(OrigemSessaoX11 origem, std::chrono::milliseconds verificacao)
    : origem_(std::move(origem)), verificacao_(verificacao) {}

UiX11::~UiX11() { fecharTodas(); }

// The list is swapped out under mu_, so the close requests are made without holding it.
void UiX11::fecharTodas() {
  std::vector<Fio> fios;
  {
    const std::lock_guard<std::mutex> l(mu_);
    fios.swap(fios_);
  }
  // A temporary FioJanelaX11 on the shared state is enough to raise that thread's close flag.
  for (auto& f : fios) FioJanelaX11(f.estado).fechar();
  // Joined as the jthreads go.
}

std::shared_ptr<FioJanela> UiX11::abrir(const OpcoesJanela& opcoes, std::unique_ptr<ControleJanela> controle,
                                        std::function<void()> aoSair) {
  auto estado = std::make_shared<EstadoFio>();
  // Ended threads move here and are joined when this vector is destroyed at return, after the lock
  // on mu_ is released.
  std::vector<Fio> terminados;
  const std::lock_guard<std::mutex> l(mu_);
  // Threads that have ended are joined here rather than piling up.
  std::erase_if(fios_, [&](Fio& f) {
    const std::lock_guard<std::mutex> le(f.estado->mu);
    // terminado is set as the thread's last act, so joining that thread now waits only for its
    // return.
    if (!f.estado->terminado) return false;
    terminados.push_back(std::move(f));
    return true;
  });
  // The thread holds its own copies of the origin, period and options and owns the controller, so
  // none of them depend on UiX11 afterwards.
  std::jthread t([estado, origem = origem_, verificacao = verificacao_, opcoes, controle = std::move(controle),
                  aoSair = std::move(aoSair)]() mutable {
    {
      // The loop is scoped so that the window and its connection are gone before aoSair runs.
      LacoJanela laco(estado, origem, verificacao, opcoes, *controle);
      laco.rodar();
    }
    std::deque<Tarefa> restantes;
    {
      const std::lock_guard<std::mutex> l(estado->mu);
      // From here on postar drops new tasks, and the tasks still queued are destroyed unrun.
      estado->encerrado = true;
      restantes.swap(estado->fila);
    }
    restantes.clear();
    try {
      if (aoSair) aoSair();
    } catch (const std::exception& ex) {
      logar("janela", opcoes.titulo, "aoSair falhou:", ex.what());
    }
    // The controller outlives the window and aoSair and is destroyed on this thread.
    controle.reset();
    const std::lock_guard<std::mutex> l(estado->mu);
    estado->terminado = true;
  });
  fios_.push_back(Fio{estado, std::move(t)});
  return std::make_shared<FioJanelaX11>(std::move(estado));
}

}  // namespace quorva
