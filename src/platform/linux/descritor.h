// Ownership of a POSIX file descriptor.
#pragma once

#include <unistd.h>

#include <utility>

namespace quorva {

// Closes its descriptor when it goes; -1 means none.
class Descritor {
 public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() { fechar(); }
  Descritor(Descritor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Descritor& operator=(Descritor&& o) noexcept {
    if (this != &o) {
      fechar();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void fechar() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace quorva
