// Writing to a pipe whose reader may be gone without SIGPIPE ending the process.
#pragma once

#include <signal.h>

namespace quorva {

// Keeps SIGPIPE from killing the process while this thread writes to a child that stopped
// reading: the signal stays pending on the thread and is taken back before the mask is restored.
// Set houveEpipe after a write failed with EPIPE. Lives on one thread's stack.
class SemSigpipe {
 public:
  SemSigpipe();
  ~SemSigpipe();
  SemSigpipe(const SemSigpipe&) = delete;
  SemSigpipe& operator=(const SemSigpipe&) = delete;

  bool houveEpipe = false;

 private:
  sigset_t antiga_;
  bool jaPendente_ = false;
};

}  // namespace quorva
