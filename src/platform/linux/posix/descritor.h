// Ownership of one POSIX file descriptor.
#pragma once

#include <unistd.h>

#include <utility>

namespace quorva {

// Closes its descriptor once, when destroyed or replaced. Move-only.
class Descritor {
 public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() { fechar(); }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  Descritor(Descritor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Descritor& operator=(Descritor&& o) noexcept {
    if (this != &o) {
      fechar();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valido() const { return fd_ >= 0; }
  explicit operator bool() const { return valido(); }

  // Gives the descriptor up without closing it.
  int soltar() { return std::exchange(fd_, -1); }

  // Closes now; returns the result of close() (0 when there was nothing to close).
  int fechar() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace quorva
