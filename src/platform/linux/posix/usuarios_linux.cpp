/*
 * Looks an account up by uid with the reentrant getpwuid_r and a 16 KiB buffer. A lookup error
 * (its errno text) is kept apart from an unknown uid, and a null name or home becomes an empty
 * string.
 */
#include "platform/linux/posix/usuarios_linux.h"

#include <pwd.h>

#include <vector>

#include "base/erro_sistema.h"
#include "base/formato.h"

namespace quorva {

Resultado<ContaUsuario> contaDoUsuario(uid_t uid) {
  struct passwd pw {};
  struct passwd* achado = nullptr;
  std::vector<char> espaco(16384);
  if (const int e = ::getpwuid_r(uid, &pw, espaco.data(), espaco.size(), &achado); e != 0) {
    return Falha{textoErrno(e)};
  }
  if (achado == nullptr) return Falha{formatar("usuário %d desconhecido", static_cast<std::int64_t>(uid))};
  return ContaUsuario{pw.pw_name ? pw.pw_name : "", pw.pw_uid, pw.pw_gid, pw.pw_dir ? pw.pw_dir : ""};
}

std::string casaDoUsuario(uid_t uid) {
  auto conta = contaDoUsuario(uid);
  return conta ? conta->casa : std::string();
}

}  // namespace quorva
