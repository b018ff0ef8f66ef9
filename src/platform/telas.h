// The displays of the desktop the agent works on. Implemented once per operating system.
// Every method may be called from any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace quorva {

// A rectangle of the virtual screen in pixels; right and bottom are exclusive.
struct Retangulo {
  std::int64_t esquerda = 0;
  std::int64_t topo = 0;
  std::int64_t direita = 0;
  std::int64_t base = 0;
  std::int64_t largura() const { return direita - esquerda; }
  std::int64_t altura() const { return base - topo; }
  bool operator==(const Retangulo&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Retangulo& r) {
  return os << "Retangulo{" << r.esquerda << "," << r.topo << " - " << r.direita << "," << r.base << "}";
}

class Telas {
 public:
  virtual ~Telas() = default;

  // Bounds of every active display, in the order the system enumerates them; empty when there is
  // no display to work on.
  // Windows: EnumDisplayMonitors, each monitor's position and size from its current display mode
  // (physical pixels).
  // Linux: the active RandR monitors of the X display.
  virtual std::vector<Retangulo> monitores() = 0;
};

}  // namespace quorva
