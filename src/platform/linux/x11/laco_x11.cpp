#include "platform/linux/x11/laco_x11.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace quorva {

std::unique_ptr<LacoX11> LacoX11::abrir(const AlvoX11& alvo) {
  auto conexao = ConexaoX11::abrir(alvo.display, alvo.credencial);
  if (!conexao) return nullptr;
  Descritor despertar(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!despertar) return nullptr;
  return std::unique_ptr<LacoX11>(new LacoX11(std::move(conexao), std::move(despertar)));
}

LacoX11::LacoX11(std::unique_ptr<ConexaoX11> conexao, Descritor despertar)
    : conexao_(std::move(conexao)), despertar_(std::move(despertar)), fio_([this] { rodar(); }) {}

LacoX11::~LacoX11() {
  parar();
  fio_.join();
}

void LacoX11::parar() {
  {
    const std::lock_guard<std::mutex> l(mu_);
    pararPedido_ = true;
  }
  acordar();
}

void LacoX11::acordar() {
  const std::uint64_t um = 1;
  // A full counter already means "wake up"; nothing else can fail here.
  [[maybe_unused]] const auto n = ::write(despertar_.get(), &um, sizeof um);
}

bool LacoX11::executar(const std::function<void(ConexaoX11&)>& f) {
  auto p = std::make_shared<Pedido>();
  p->f = f;
  std::unique_lock<std::mutex> l(mu_);
  if (encerrado_ || pararPedido_) return false;
  pedidos_.push_back(p);
  l.unlock();
  acordar();
  l.lock();
  respondido_.wait(l, [&] { return p->feito; });
  return p->executado;
}

void LacoX11::aoEvento(int tipo, Tratador t) { tratadores_[tipo].push_back(std::move(t)); }

void LacoX11::despachar() {
  Display* d = conexao_->display();
  while (!conexao_->perdida() && XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    const auto it = tratadores_.find(ev.type);
    if (it == tratadores_.end()) continue;
    for (const auto& t : it->second) t(ev);
  }
}

void LacoX11::atender(bool executar) {
  for (;;) {
    std::shared_ptr<Pedido> p;
    {
      const std::lock_guard<std::mutex> l(mu_);
      if (pedidos_.empty()) return;
      p = pedidos_.front();
      pedidos_.pop_front();
    }
    if (executar) {
      // The round trip brings in every event the server queued for us before it; they are handled
      // before the request runs.
      XSync(conexao_->display(), False);
      despachar();
      executar = !conexao_->perdida();
      if (executar) {
        p->f(*conexao_);
        // What f asked of the server (an event selection, say) is on its way before the caller goes on.
        XFlush(conexao_->display());
      }
    }
    const std::lock_guard<std::mutex> l(mu_);
    p->feito = true;
    p->executado = executar;
    respondido_.notify_all();
  }
}

void LacoX11::rodar() {
  pollfd fds[2] = {{ConnectionNumber(conexao_->display()), POLLIN, 0}, {despertar_.get(), POLLIN, 0}};
  // Nothing else touches conexao_ once encerrado_ is set: executar() no longer queues work.
  for (;;) {
    {
      const std::lock_guard<std::mutex> l(mu_);
      if (pararPedido_ || conexao_->perdida()) break;
    }
    atender(true);
    despachar();
    if (conexao_->perdida()) break;
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      std::uint64_t contagem;
      [[maybe_unused]] const auto n = ::read(despertar_.get(), &contagem, sizeof contagem);
    }
  }
  {
    const std::lock_guard<std::mutex> l(mu_);
    encerrado_ = true;
  }
  atender(false);
  conexao_.reset();
}

}  // namespace quorva
