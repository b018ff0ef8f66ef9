#include "core/senha_instalacao.h"

#include <algorithm>

namespace quorva {

// The following argument is returned exactly as given, even when it begins with "--" itself.
std::string senhaDeInstalacao(const std::vector<std::string>& argv) {
  const auto it = std::find(argv.begin(), argv.end(), "--senha");
  if (it == argv.end() || std::next(it) == argv.end()) return {};
  return *std::next(it);
}

}  // namespace quorva
