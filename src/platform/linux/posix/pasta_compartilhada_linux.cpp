/*
 * Hands a folder to root with mode 1777, so anyone may create entries and the sticky bit limits
 * who may remove or rename them. The folder is opened with O_NOFOLLOW and changed through that
 * descriptor, and each change is made only when it is still needed.
 */
#include "platform/linux/posix/pasta_compartilhada_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/posix/descritor.h"
#include "base/erro_sistema.h"

namespace quorva {
namespace {

constexpr mode_t modoAberto = S_ISVTX | 0777;

Falha falhaDe(const std::filesystem::path& pasta, int erro) {
  return Falha{"não foi possível abrir " + pasta.string() + " aos usuários: " + textoErrno(erro)};
}

}  // namespace

Erro PastaCompartilhadaLinux::abrirAosUsuarios(const std::filesystem::path& pasta) {
  // Work on the folder itself, never on what a symbolic link in its place would point to.
  Descritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return falhaDe(pasta, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return falhaDe(pasta, errno);
  // A group of -1 leaves the group as it is; only the owner becomes root.
  if (st.st_uid != 0 && ::fchown(fd.get(), 0, static_cast<gid_t>(-1)) != 0) return falhaDe(pasta, errno);
  if ((st.st_mode & 07777) != modoAberto && ::fchmod(fd.get(), modoAberto) != 0) return falhaDe(pasta, errno);
  return {};
}

}  // namespace quorva
