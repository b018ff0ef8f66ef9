// Plain pixel geometry shared by the chat and the drawing overlay: what the painters receive.
#pragma once

#include <ostream>

namespace quorva {

struct Ponto {
  int x = 0;
  int y = 0;
  bool operator==(const Ponto&) const = default;
};

struct Tamanho {
  int w = 0;
  int h = 0;
  bool operator==(const Tamanho&) const = default;
};

// Left, top, width and height, the way the painting calls take them.
struct Caixa {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Caixa&) const = default;
  // Edges included on every side.
  bool contem(int px, int py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

inline std::ostream& operator<<(std::ostream& os, const Ponto& p) { return os << "(" << p.x << "," << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Tamanho& t) { return os << t.w << "x" << t.h; }
inline std::ostream& operator<<(std::ostream& os, const Caixa& c) {
  return os << "Caixa{" << c.x << "," << c.y << " " << c.w << "x" << c.h << "}";
}

}  // namespace quorva
