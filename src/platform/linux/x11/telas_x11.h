// The displays of an X server: its active RandR monitors.
#pragma once

#include <string>

#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/telas.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace quorva {

// The active monitors of the connection's default screen in the server's order (RandR 1.5); the
// whole screen as one monitor when the server has no RandR monitors.
std::vector<Retangulo> monitoresX11(_XDisplay* d);
// The whole screen (the root window): the virtual screen of X.
Retangulo telaInteiraX11(_XDisplay* d);
// The primary monitor where it lies: the one RandR marks primary, else the first, else the whole
// screen.
Retangulo monitorPrimarioX11(_XDisplay* d);
// monitorPrimarioX11's size from the origin.
Retangulo primariaX11(_XDisplay* d);

// Each call resolves the desktop as desk attachment does (the same display, the same credential)
// and opens its own short connection, so a restarted or replaced X server is simply seen at the
// next call.
class TelasX11 final : public Telas {
 public:
  // The active session of this machine.
  TelasX11();
  explicit TelasX11(OrigemSessaoX11 origem);

  // monitoresX11 of the desktop; empty without a display or when the server goes away.
  std::vector<Retangulo> monitores() override;

 private:
  const OrigemSessaoX11 origem_;
};

}  // namespace quorva
