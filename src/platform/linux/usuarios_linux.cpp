/*
 * Looks up a home folder with the reentrant getpwuid_r on a 16 KiB buffer. An error, an unknown
 * account or a buffer too small for the entry each give an empty string.
 */
#include "platform/linux/usuarios_linux.h"

#include <pwd.h>

#include <vector>

namespace quorva {

std::string casaDoUsuario(uid_t uid) {
  struct passwd pw {};
  struct passwd* achado = nullptr;
  std::vector<char> espaco(16384);
  if (::getpwuid_r(uid, &pw, espaco.data(), espaco.size(), &achado) != 0 || achado == nullptr) return {};
  return pw.pw_dir ? pw.pw_dir : "";
}

}  // namespace quorva
