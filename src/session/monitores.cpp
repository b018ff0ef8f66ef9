#include "session/monitores.h"

namespace quorva {

std::ostream& operator<<(std::ostream& os, const MonInfo& m) {
  return os << "MonInfo{i=" << m.i << " " << m.x << "," << m.y << " " << m.w << "x" << m.h << "}";
}

void to_json(nlohmann::json& j, const MonInfo& m) { j = {{"i", m.i}, {"x", m.x}, {"y", m.y}, {"w", m.w}, {"h", m.h}}; }

std::vector<MonInfo> monitors(Telas& telas) {
  std::vector<MonInfo> lista;
  int i = 0;
  for (const Retangulo& r : telas.monitores()) {
    lista.push_back({i++, r.esquerda, r.topo, r.largura(), r.altura()});
  }
  return lista;
}

}  // namespace quorva
