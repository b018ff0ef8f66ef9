#include "core/erro_json.h"

#include <string_view>

namespace quorva {

std::string textoErroJson(const std::exception& e) {
  std::string_view s(e.what());
  if (!s.empty() && s.front() == '[') {
    const auto fim = s.find("] ");
    if (fim != std::string_view::npos) s.remove_prefix(fim + 2);
  }
  return std::string(s);
}

}  // namespace quorva
