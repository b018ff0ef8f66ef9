/*
 * Blocks SIGPIPE on the calling thread for the object's life. On destruction, a SIGPIPE raised by
 * an EPIPE write is consumed with a zero-timeout sigtimedwait, unless one was already pending
 * before, and the old mask is restored.
 */
#include "platform/linux/posix/sem_sigpipe.h"

#include <pthread.h>

#include <cerrno>

namespace quorva {
namespace {

sigset_t soSigpipe() {
  sigset_t so;
  sigemptyset(&so);
  sigaddset(&so, SIGPIPE);
  return so;
}

}  // namespace

SemSigpipe::SemSigpipe() {
  const sigset_t so = soSigpipe();
  sigset_t pendentes;
  sigpending(&pendentes);
  jaPendente_ = sigismember(&pendentes, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &so, &antiga_);
}

SemSigpipe::~SemSigpipe() {
  if (houveEpipe && !jaPendente_) {
    const sigset_t so = soSigpipe();
    const timespec zero{0, 0};
    while (::sigtimedwait(&so, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &antiga_, nullptr);
}

}  // namespace quorva
