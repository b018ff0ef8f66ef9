// A private D-Bus system bus for a test program: dbus-daemon with an allow-all policy, listening on
// a socket in a temporary folder. DBUS_SYSTEM_BUS_ADDRESS points at it while it lives, so the
// backend's system-bus clients reach it and nothing of the machine's own bus.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quorva::teste {

class BarramentoTeste {
 public:
  // Returns once the bus accepts connections. Throws when dbus-daemon cannot start.
  BarramentoTeste();
  ~BarramentoTeste();
  BarramentoTeste(const BarramentoTeste&) = delete;
  BarramentoTeste& operator=(const BarramentoTeste&) = delete;

  const std::string& endereco() const { return endereco_; }

 private:
  std::filesystem::path pasta_;
  pid_t pid_ = -1;
  std::string endereco_;
};

}  // namespace quorva::teste
