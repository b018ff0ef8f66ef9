#include "platform/pasta_compartilhada.h"

namespace quorva {

std::vector<std::string> argumentosAbrirAosUsuarios(const std::filesystem::path& pasta) {
  return {"icacls", pasta.string(), "/grant", "*S-1-5-32-545:(OI)(CI)M"};
}

}  // namespace quorva
