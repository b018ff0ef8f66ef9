#include "platform/linux/posix/descritores_disco.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/erro_sistema.h"

namespace quorva {
namespace {

std::string linkDoDescritor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Long enough for any path the kernel prints (it refuses beyond one page).
constexpr std::size_t maxCaminho = 64 * 1024;

}  // namespace

Falha falhaDisco(std::string_view acao, const std::string& exibido, int erro) {
  std::string texto = "não foi possível ";
  texto += acao;
  texto += ' ';
  texto += exibido;
  texto += ": ";
  texto += textoErrno(erro);
  return Falha{std::move(texto)};
}

Resultado<Descritor> abrirRegular(int pasta, const std::string& nome, int acesso, bool seguirLinks,
                                  const std::string& exibido) {
  const Descritor referencia(::openat(pasta, nome.c_str(), O_PATH | O_CLOEXEC | (seguirLinks ? 0 : O_NOFOLLOW)));
  if (!referencia) return falhaDisco("abrir", exibido, errno);
  struct stat st {};
  if (::fstat(referencia.get(), &st) != 0) return falhaDisco("abrir", exibido, errno);
  if (S_ISLNK(st.st_mode)) return Falha{exibido + " é um link simbólico, que não é seguido"};
  if (S_ISDIR(st.st_mode)) return Falha{exibido + " é uma pasta"};
  if (!S_ISREG(st.st_mode)) return Falha{exibido + " não é um arquivo comum"};
  // Writing through one of several hard links changes a file known by names nobody judged.
  if ((acesso & O_ACCMODE) != O_RDONLY && st.st_nlink > 1) {
    return Falha{exibido + " tem outros nomes (links físicos) e não é alterado"};
  }
  Descritor fd(::open(linkDoDescritor(referencia.get()).c_str(), acesso | O_CLOEXEC | O_NOCTTY));
  if (!fd) return falhaDisco("abrir", exibido, errno);
  return fd;
}

Resultado<std::string> caminhoDoDescritor(int fd, const std::string& exibido) {
  const std::string link = linkDoDescritor(fd);
  std::string caminho(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), caminho.data(), caminho.size());
    if (n < 0) return falhaDisco("obter o caminho de", exibido, errno);
    if (static_cast<std::size_t>(n) < caminho.size()) {
      caminho.resize(static_cast<std::size_t>(n));
      break;
    }
    if (caminho.size() >= maxCaminho) return falhaDisco("obter o caminho de", exibido, ENAMETOOLONG);
    caminho.resize(caminho.size() * 2);
  }
  // Sockets, pipes and files of other mount namespaces have no path here.
  if (caminho.empty() || caminho.front() != '/') return Falha{exibido + " não tem um caminho no sistema"};
  // The kernel marks a removed entry with this suffix; a file really named so is told apart by
  // being the same file as the handle.
  constexpr std::string_view marcaApagado = " (deleted)";
  if (caminho.ends_with(marcaApagado)) {
    struct stat aberto {};
    struct stat nomeado {};
    if (::fstat(fd, &aberto) != 0) return falhaDisco("obter o caminho de", exibido, errno);
    if (::lstat(caminho.c_str(), &nomeado) != 0 || nomeado.st_dev != aberto.st_dev || nomeado.st_ino != aberto.st_ino) {
      return Falha{exibido + " foi apagado"};
    }
  }
  return caminho;
}

}  // namespace quorva
