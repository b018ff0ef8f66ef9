// The displays of an X server: its active RandR monitors.
#pragma once

#include <string>

#include "platform/telas.h"

namespace quorva {

// Each call opens its own short connection, so a restarted or replaced X server is simply seen
// at the next call.
class TelasX11 final : public Telas {
 public:
  // An empty name means $DISPLAY at the time of each call.
  explicit TelasX11(std::string display = {});

  // The active monitors in the server's order (RandR 1.5); the whole screen as one display when
  // the server has no RandR monitors; empty without a display or when the server goes away.
  std::vector<Retangulo> monitores() override;

 private:
  const std::string display_;
};

}  // namespace quorva
