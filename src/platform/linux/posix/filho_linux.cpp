/*
 * Runs a child process behind three pipes and a pidfd, and exposes it through the Filho interface.
 * iniciarFilhoLinux prepares the program, opens the pipes, spawns the child and takes a pidfd,
 * then hands our ends to FilhoLinux; when a lower priority is asked, the spawn runs on a
 * short-lived thread. FilhoLinux writes to the child's input and reads its output on the caller's
 * thread. A thread of its own drains standard error into a tail of at most limiteErro bytes.
 * Destroying it kills and reaps the child and joins that thread.
 */
#include "platform/linux/posix/filho_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>

#include "base/erro_sistema.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/escrever_tudo.h"
#include "platform/linux/posix/lancar_filho.h"
#include "platform/linux/posix/sem_sigpipe.h"

namespace quorva {
namespace {

constexpr int kNiceBaixa = 10;

class FilhoLinux final : public Filho {
 public:
  FilhoLinux(pid_t pid, Descritor pidfd, Descritor entrada, Descritor saida, Descritor erro, std::size_t limiteErro)
      : pid_(pid),
        pidfd_(std::move(pidfd)),
        entrada_(std::move(entrada)),
        saida_(std::move(saida)),
        limiteErro_(limiteErro),
        leitorErro_([this, fd = std::move(erro)]() mutable { drenarErro(std::move(fd)); }) {}

  // Kill comes before wait, or a running child would keep the destructor blocked in waitpid.
  // esperar also joins the drain thread, which stops once the pidfd shows the exit.
  ~FilhoLinux() override {
    matar();
    esperar();
  }

  FilhoLinux(const FilhoLinux&) = delete;
  FilhoLinux& operator=(const FilhoLinux&) = delete;

  Erro escrever(std::span<const std::uint8_t> dados) override {
    int fd = -1;
    {
      std::lock_guard lk(muEntrada_);
      // Only the check and the escrevendo_ mark happen under the lock. The write itself runs
      // unlocked, so fecharEntrada never waits on a child that is not reading.
      if (fecharPedido_ || !entrada_) return falhou("a entrada do processo filho está fechada");
      escrevendo_ = true;
      fd = entrada_.get();
    }
    int erro = 0;
    {
      SemSigpipe semSigpipe;
      if (!escreverTudo(fd, {reinterpret_cast<const char*>(dados.data()), dados.size()})) {
        erro = errno;
        semSigpipe.houveEpipe = erro == EPIPE;
      }
    }
    std::lock_guard lk(muEntrada_);
    escrevendo_ = false;
    // A close asked for while this write ran was put off by fecharEntrada and is done here.
    if (fecharPedido_) entrada_.fechar();
    if (erro != 0) return falhaErrno("escrever para o processo filho", erro);
    return {};
  }

  void fecharEntrada() override {
    std::lock_guard lk(muEntrada_);
    fecharPedido_ = true;
    // Closing under a running write could hand its descriptor number to someone else's open.
    if (!escrevendo_) entrada_.fechar();
  }

  Resultado<std::size_t> ler(std::span<std::uint8_t> dados) override {
    for (;;) {
      const ssize_t n = ::read(saida_.get(), dados.data(), dados.size());
      // Zero means the end of the child's output, once every writer of the pipe has closed it.
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return falhaErrno("ler do processo filho", errno);
    }
  }

  void matar() override {
    // Through the pidfd: once the child is reaped its number may belong to another process.
    ::syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0);
  }

  int esperar() override {
    std::lock_guard lk(muEspera_);
    // Only the first call reaps. Later calls, the destructor's included, return the stored code,
    // e.g. 137 for a child ended by SIGKILL.
    if (!esperado_) {
      codigo_ = esperarFilho(pid_);
      if (leitorErro_.joinable()) leitorErro_.join();
      esperado_ = true;
    }
    return codigo_;
  }

  std::string erroPadrao() override {
    std::lock_guard lk(muErro_);
    return erro_;
  }

  std::int64_t id() const override { return pid_; }

 private:
  // Runs until the child closes its standard error or ends; a grandchild that keeps the pipe open
  // is not waited for.
  void drenarErro(Descritor fd) {
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    for (;;) {
      pollfd fds[2] = {{fd.get(), POLLIN, 0}, {pidfd_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The pipe is read before the pidfd is looked at, so output produced up to the exit is kept.
      // False means the pipe reached its end or failed.
      if (!lerErroDisponivel(fd.get())) return;
      // The child has ended. One more pass takes what it left in the pipe, and the thread stops
      // even if a grandchild still holds the pipe open.
      if (fds[1].revents != 0) {
        lerErroDisponivel(fd.get());
        return;
      }
    }
  }

  // False at the end of the pipe or on an error.
  bool lerErroDisponivel(int fd) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        std::lock_guard lk(muErro_);
        erro_.append(buf, static_cast<std::size_t>(n));
        // Keeps only the newest limiteErro_ bytes: with a limit of 8, 6 bytes held and 5 more
        // read, the first 3 are dropped.
        if (erro_.size() > limiteErro_) erro_.erase(0, erro_.size() - limiteErro_);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // True only for EAGAIN, meaning the pipe is empty but still open, which sends drenarErro
      // back to poll.
      return n < 0 && errno == EAGAIN;
    }
  }

  const pid_t pid_;
  const Descritor pidfd_;

  std::mutex muEntrada_;
  Descritor entrada_;
  bool escrevendo_ = false;
  bool fecharPedido_ = false;

  Descritor saida_;

  std::mutex muErro_;
  std::string erro_;
  const std::size_t limiteErro_;

  std::mutex muEspera_;
  bool esperado_ = false;
  int codigo_ = -1;

  // Last: starts once everything it touches exists.
  std::thread leitorErro_;
};

// The nice value the child gets: 10, or ours when we already run lower than that.
Erro baixarPrioridadeDesteFio() {
  // getpriority may return -1 as a real nice value, so only a set errno marks a failure.
  errno = 0;
  const int atual = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  if (atual == -1 && errno != 0) return falhaErrno("getpriority", errno);
  // A higher nice is a lower priority: a thread at 15 stays at 15, and one at 0 goes to 10.
  if (atual >= kNiceBaixa) return {};
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceBaixa) != 0) {
    return falhaErrno("setpriority", errno);
  }
  return {};
}

}  // namespace

Resultado<std::unique_ptr<Filho>> iniciarFilhoLinux(const PedidoFilho& pedido) {
  const auto programa = prepararFilho(pedido.argv, pedido.ambiente);
  if (!programa) return programa.falha();
  auto entrada = abrirCano();
  if (!entrada) return entrada.falha();
  auto saida = abrirCano();
  if (!saida) return saida.falha();
  auto erro = abrirCano();
  if (!erro) return erro.falha();

  const DescritoresFilho fds{entrada->leitura.get(), saida->escrita.get(), erro->escrita.get()};
  Resultado<pid_t> lancado = Falha{};
  if (pedido.prioridadeBaixa) {
    // The thread is joined at once, so the locals it captures by reference outlive it. Only that
    // thread's nice value is changed.
    std::thread([&] {
      if (auto e = baixarPrioridadeDesteFio()) {
        lancado = *e;
      } else {
        lancado = lancarFilho(*programa, fds, false);
      }
    }).join();
  } else {
    lancado = lancarFilho(*programa, fds, false);
  }
  if (!lancado) return lancado.falha();
  const pid_t pid = *lancado;
  auto pidfd = abrirPidfd(pid);
  // Without a pidfd the child cannot be managed, so it is killed by pid and reaped at once, while
  // the pid still names it.
  if (!pidfd) {
    ::kill(pid, SIGKILL);
    esperarFilho(pid);
    return pidfd.falha();
  }
  // The child's ends belong to it now; ours would keep its output from ever ending.
  entrada->leitura.fechar();
  saida->escrita.fechar();
  erro->escrita.fechar();
  return std::unique_ptr<Filho>(std::make_unique<FilhoLinux>(pid, std::move(*pidfd), std::move(entrada->escrita),
                                                            std::move(saida->leitura), std::move(erro->leitura),
                                                            pedido.limiteErro));
}

}  // namespace quorva
