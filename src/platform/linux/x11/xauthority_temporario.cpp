/*
 * Makes a private folder with mkdtemp, lets others traverse it, and writes into it a file holding
 * one wildcard-family Xauthority entry for one display, handed to another user when needed. The
 * object exists from the moment the folder does, so if a later step fails its destructor removes
 * whatever was made.
 */
#include "platform/linux/x11/xauthority_temporario.h"

#include <X11/Xauth.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/erro_sistema.h"
#include "base/posse.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/systemd/sessao_grafica.h"

namespace quorva {
namespace {

// Xauth's fields are char* that XauWriteAuth only reads.
char* campo(std::string& s) { return s.data(); }
// Narrowing cast; escrever refuses a name or data longer than 0xFFFF before it is used.
unsigned short tamanho(const std::string& s) { return static_cast<unsigned short>(s.size()); }

Erro escrever(int pasta, const std::string& display, const CredencialX11& credencial, uid_t dono, gid_t grupo) {
  std::string numero = numeroDisplay(display);
  if (numero.empty() || credencial.nome.size() > 0xFFFF || credencial.dados.size() > 0xFFFF) {
    return falhaErrno("xauthority", EINVAL);
  }
  // O_EXCL and O_NOFOLLOW make the open fail if anything, a symlink included, already sits at that
  // name in the folder.
  Descritor fd(::openat(pasta, "Xauthority", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return falhaErrno("xauthority", errno);
  // Changes owner only when the target user is not us. A failure here returns before anything is
  // written.
  if (dono != ::geteuid() && ::fchown(fd.get(), dono, grupo) != 0) return falhaErrno("xauthority", errno);
  PosseC<FILE, std::fclose> f(::fdopen(fd.get(), "wb"));
  if (!f) return falhaErrno("xauthority", errno);
  // The FILE now owns the descriptor, so it is released here to be closed only once, by fclose. If
  // fdopen had failed, Descritor would still close it.
  fd.soltar();
  std::string endereco;
  std::string nome = credencial.nome;
  std::string dados = credencial.dados;
  // Any host: the child reaches the display by the name it is given.
  Xauth e{};
  e.family = FamilyWild;
  e.address = campo(endereco);
  e.address_length = 0;
  e.number = campo(numero);
  e.number_length = tamanho(numero);
  e.name = campo(nome);
  e.name_length = tamanho(nome);
  e.data = campo(dados);
  e.data_length = tamanho(dados);
  // XauWriteAuth returns 1 on success.
  if (XauWriteAuth(f.get(), &e) != 1) return falhaErrno("xauthority", EIO);
  // Closed explicitly so that a failed flush of the buffered entry is reported.
  if (std::fclose(f.release()) != 0) return falhaErrno("xauthority", errno);
  return {};
}

}  // namespace

Resultado<std::unique_ptr<XauthorityTemporario>> XauthorityTemporario::criar(const std::filesystem::path& base,
                                                                             const std::string& display,
                                                                             const CredencialX11& credencial,
                                                                             uid_t dono, gid_t grupo) {
  std::string modelo = (base / "quorva-xauth-XXXXXX").string();
  std::vector<char> nome(modelo.begin(), modelo.end());
  nome.push_back('\0');
  // mkdtemp rewrites the XXXXXX in place, hence the mutable NUL-terminated copy. The folder starts
  // at mode 0700.
  if (::mkdtemp(nome.data()) == nullptr) return falhaErrno("xauthority", errno);
  std::unique_ptr<XauthorityTemporario> x(new XauthorityTemporario(nome.data()));
  if (::chmod(nome.data(), 0711) != 0) return falhaErrno("xauthority", errno);
  const Descritor pasta(::open(nome.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!pasta) return falhaErrno("xauthority", errno);
  if (Erro e = escrever(pasta.get(), display, credencial, dono, grupo)) return *e;
  return x;
}

XauthorityTemporario::~XauthorityTemporario() {
  ::unlink(arquivo_.c_str());
  ::rmdir(pasta_.c_str());
}

}  // namespace quorva
