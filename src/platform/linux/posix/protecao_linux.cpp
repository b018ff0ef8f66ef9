#include "platform/linux/posix/protecao_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/posix/descritor.h"
#include "base/erro_sistema.h"

namespace quorva {

Erro ProtecaoLinux::protegerSegredo(const std::filesystem::path& arquivo) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; it is refused below.
  Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    const int e = errno;
    if (e == ELOOP) return falhou("proteger " + arquivo.string() + ": é um link simbólico");
    return falhou("proteger " + arquivo.string() + ": " + textoErrno(e));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return falhou("proteger " + arquivo.string() + ": " + textoErrno(errno));
  if (!S_ISREG(st.st_mode)) return falhou("proteger " + arquivo.string() + ": não é um arquivo comum");
  // Mode first: the file never becomes readable by others on its way to root.
  if (::fchmod(fd.get(), 0600) != 0) return falhou("proteger " + arquivo.string() + ": " + textoErrno(errno));
  if (::fchown(fd.get(), 0, 0) != 0) return falhou("proteger " + arquivo.string() + ": " + textoErrno(errno));
  return {};
}

}  // namespace quorva
