#include "screen/entrada_evento.h"

#include <nlohmann/json.hpp>

#include "base/campos_json.h"

namespace quorva {

std::ostream& operator<<(std::ostream& os, const InputEvent& e) {
  return os << "InputEvent{t=" << e.T << " x=" << e.X << " y=" << e.Y << " b=" << e.B << " dy=" << e.DY
            << " k=" << e.Key << " c=" << e.Code << " on=" << e.On << "}";
}

std::optional<InputEvent> lerInputEvent(const nlohmann::json& o) {
  InputEvent e;
  const bool ok = lerCampo(o, "t", e.T) && lerCampo(o, "x", e.X) && lerCampo(o, "y", e.Y) && lerCampo(o, "b", e.B) &&
                  lerCampo(o, "dy", e.DY) && lerCampo(o, "k", e.Key) && lerCampo(o, "c", e.Code) &&
                  lerCampo(o, "on", e.On);
  if (!ok) return std::nullopt;
  return e;
}

}  // namespace quorva
