/*
 * Turns SIGTERM and SIGINT into a call of the handler set by atender. The constructor blocks both
 * signals and a watcher thread reads them from a signalfd, passing the first to the handler under
 * mu_. A signal that arrives with no handler, or after the handler already had one, ends the
 * process the way the signal would. The destructor wakes the watcher through the eventfd and joins
 * it.
 */
#include "platform/linux/posix/pedidos_parada_linux.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace quorva {
namespace {

sigset_t sinaisDeParada() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGINT);
  return s;
}

std::string_view nomeSinal(int sinal) { return sinal == SIGINT ? "SIGINT" : "SIGTERM"; }

// Ends the process the way the signal does by default: this thread unblocks it and sends it to
// itself. The disposition was never changed, so the default action applies.
[[noreturn]] void terminarComSinal(int sinal) {
  ::signal(sinal, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sinal);
  ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(sinal);
  ::_exit(128 + sinal);
}

Descritor ou(int fd, const char* oQue) {
  if (fd < 0) throw std::system_error(errno, std::generic_category(), oQue);
  return Descritor(fd);
}

}  // namespace

PedidosParadaLinux::PedidosParadaLinux() {
  // The mask is set before signalfd and before the thread starts, so the thread inherits it and a
  // signal waits in the signalfd instead of ending the process.
  const sigset_t s = sinaisDeParada();
  if (const int e = ::pthread_sigmask(SIG_BLOCK, &s, nullptr); e != 0)
    throw std::system_error(e, std::generic_category(), "pthread_sigmask");
  sinais_ = ou(::signalfd(-1, &s, SFD_CLOEXEC), "signalfd");
  fim_ = ou(::eventfd(0, EFD_CLOEXEC), "eventfd");
  vigia_ = std::thread([this] { vigiar(); });
}

PedidosParadaLinux::~PedidosParadaLinux() {
  const std::uint64_t um = 1;
  // Writing 1 makes the eventfd readable, which vigiar takes as its cue to return; join then waits
  // for it.
  [[maybe_unused]] const ssize_t n = ::write(fim_.get(), &um, sizeof um);
  vigia_.join();
}

void PedidosParadaLinux::atender(AoPedido aoPedido) {
  std::lock_guard lk(mu_);
  aoPedido_ = std::move(aoPedido);
  // Setting a handler makes it eligible for the next request, even if an earlier handler already
  // had one.
  atendido_ = false;
}

void PedidosParadaLinux::vigiar() {
  for (;;) {
    pollfd fds[2] = {{sinais_.get(), POLLIN, 0}, {fim_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The end request is checked before the signalfd, so a signal still pending at destruction is
    // not handled.
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(sinais_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      tratar(static_cast<int>(info.ssi_signo));
    }
  }
}

void PedidosParadaLinux::tratar(int sinal) {
  std::lock_guard lk(mu_);
  // With no handler yet, or on a second request after the first was handed over, the process ends
  // by the signal itself. For example, one Ctrl-C calls the handler, and a second ends the
  // process.
  if (!aoPedido_ || atendido_) terminarComSinal(sinal);
  atendido_ = true;
  aoPedido_("sinal " + std::string(nomeSinal(sinal)));
}

}  // namespace quorva
