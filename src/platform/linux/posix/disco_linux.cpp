/*
 * Implements the Linux disk backend. Every path is checked to be absolute and NUL-free before use;
 * files are opened only through abrirRegular and folders through their descriptors. The active
 * user comes from the graphical session when it has a clean home, else from the process's own
 * account. That home becomes a second root, and its XDG desktop folder holds received files.
 * entradaDeOutraConta walks a path element by element, following links, to find the first entry
 * owned by neither root nor the process.
 */
#include "platform/linux/posix/disco_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/linux/posix/arquivo_aberto_linux.h"
#include "platform/linux/posix/descritores_disco.h"
#include "platform/linux/posix/pasta_aberta_linux.h"
#include "platform/linux/posix/pastas_usuario.h"
#include "platform/linux/posix/usuarios_linux.h"

namespace quorva {
namespace {

// user-dirs.dirs is a few lines; anything bigger is not one.
constexpr std::size_t maxUserDirs = 64 * 1024;

// Whole paths reach this backend already normalised; a relative one would depend on the working
// folder and a NUL would cut the path short of what was judged.
Erro checarCaminho(const std::string& caminho) {
  if (caminho.empty() || caminho.front() != '/') return Falha{"caminho não absoluto: \"" + caminho + "\""};
  // A std::string can hold a NUL at which c_str() would end the path.
  if (caminho.find('\0') != std::string::npos) return Falha{"caminho inválido: contém NUL"};
  return {};
}

// The text of the user's user-dirs file, when it is a regular file of that user (or root) of sane
// size; anything else is ignored, so it can never make this process read a file for someone.
std::optional<std::string> lerUserDirs(const std::string& arquivo, uid_t dono) {
  auto fd = abrirRegular(AT_FDCWD, arquivo, O_RDONLY, true, arquivo);
  if (!fd) return std::nullopt;
  struct stat st {};
  // A file owned by any account other than the user or root is ignored.
  if (::fstat(fd->get(), &st) != 0 || (st.st_uid != dono && st.st_uid != 0)) return std::nullopt;
  std::string texto;
  char bloco[4096];
  for (;;) {
    const ssize_t n = ::read(fd->get(), bloco, sizeof bloco);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return texto;
    texto.append(bloco, static_cast<std::size_t>(n));
    // The cap is checked after each block, so reading stops at most one block past it.
    if (texto.size() > maxUserDirs) return std::nullopt;
  }
}

// As many links as the kernel follows in one path.
constexpr int maxLinksSeguidos = 40;

std::optional<std::string> entradaDeOutraContaEm(const std::string& caminho, uid_t proprio, int links) {
  std::string atual = "/";
  // relative_path drops the leading "/", so "/srv/dados/x" is checked as "/srv", "/srv/dados",
  // then "/srv/dados/x".
  for (const auto& parte : std::filesystem::path(caminho).relative_path()) {
    std::string proximo = juntarCaminho(atual, parte.string());
    struct stat st {};
    // An element that cannot be examined, missing or unreadable, ends the walk with no finding.
    if (::lstat(proximo.c_str(), &st) != 0) return std::nullopt;
    // Ownership is checked on the entry itself, links included, before any link is followed.
    if (st.st_uid != 0 && st.st_uid != proprio) return proximo;
    if (!S_ISLNK(st.st_mode)) {
      atual = std::move(proximo);
      continue;
    }
    // A link of the system's own is followed, and where it leads is walked from the root again.
    if (links >= maxLinksSeguidos) return std::nullopt;
    const Descritor fd(::open(proximo.c_str(), O_PATH | O_CLOEXEC));
    if (!fd) return std::nullopt;
    auto real = caminhoDoDescritor(fd.get(), proximo);
    if (!real) return std::nullopt;
    // The target the kernel resolved is walked from the root; when it is clean the walk continues
    // from that target.
    if (auto entrada = entradaDeOutraContaEm(*real, proprio, links + 1)) return entrada;
    atual = std::move(*real);
  }
  return std::nullopt;
}

}  // namespace

OrigemDisco OrigemDisco::doSistema() {
  OrigemDisco o;
  o.sessao = OrigemSessaoX11::doSistema().sessao;
  o.uidProcesso = ::geteuid();
  o.casaProcesso = casaDoUsuario(o.uidProcesso);
  return o;
}

DiscoLinux::DiscoLinux(Sistema& sistema, OrigemDisco origem) : sistema_(sistema), origem_(std::move(origem)) {}

bool DiscoLinux::existe(const std::string& caminho) {
  // An invalid path counts as absent; lstat makes a dangling link count as existing.
  if (checarCaminho(caminho)) return false;
  struct stat st {};
  return ::lstat(caminho.c_str(), &st) == 0;
}

Resultado<std::string> DiscoLinux::caminhoFinal(const std::string& caminho) {
  if (auto erro = checarCaminho(caminho)) return *erro;
  const Descritor fd(::open(caminho.c_str(), O_PATH | O_CLOEXEC));
  if (!fd) return falhaDisco("abrir", caminho, errno);
  return caminhoDoDescritor(fd.get(), caminho);
}

Resultado<std::unique_ptr<PastaAberta>> DiscoLinux::abrirPasta(const std::string& caminho) {
  if (auto erro = checarCaminho(caminho)) return *erro;
  // O_DIRECTORY makes opening anything but a folder fail.
  Descritor fd(::open(caminho.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return falhaDisco("abrir", caminho, errno);
  return std::unique_ptr<PastaAberta>(std::make_unique<PastaAbertaLinux>(std::move(fd), caminho));
}

Resultado<std::unique_ptr<ArquivoAberto>> DiscoLinux::abrirArquivo(const std::string& caminho) {
  if (auto erro = checarCaminho(caminho)) return *erro;
  auto fd = abrirRegular(AT_FDCWD, caminho, O_RDONLY, true, caminho);
  if (!fd) return fd.falha();
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(*fd), caminho));
}

DiscoLinux::Usuario DiscoLinux::usuarioAtivo() const {
  if (origem_.sessao) {
    if (const auto s = origem_.sessao()) {
      // The session is used only when its home cleans to something non-empty.
      if (auto casa = casaLimpa(s->casa); !casa.empty()) return {s->uid, std::move(casa)};
    }
  }
  auto casa = casaLimpa(origem_.casaProcesso);
  return {origem_.uidProcesso, casa.empty() ? "/" : std::move(casa)};
}

std::vector<std::string> DiscoLinux::unidades() {
  std::vector<std::string> raizes{"/"};
  // The home is added only when it is not "/", so the root is never listed twice.
  if (auto u = usuarioAtivo(); u.casa != "/") raizes.push_back(std::move(u.casa));
  return raizes;
}

std::string DiscoLinux::pastaDesktop(const Usuario& u) {
  const auto texto = lerUserDirs(juntarCaminho(u.casa, ".config/user-dirs.dirs"), u.uid);
  if (texto) {
    if (auto desktop = pastaDesktopXdg(*texto, u.casa)) return *desktop;
  }
  // ~/Desktop is used when the file is missing, oversized, owned by another account or lacks the
  // desktop entry.
  return juntarCaminho(u.casa, "Desktop");
}

std::string DiscoLinux::pastaRecebidos() { return juntarCaminho(pastaDesktop(usuarioAtivo()), "Quorva-Recebidos"); }

std::string DiscoLinux::areaPassagem() {
  const auto base = sistema_.ambiente("ProgramData");
  // An unset or empty ProgramData gives /var/lib.
  const std::filesystem::path raiz = base && !base->empty() ? std::filesystem::path(*base) : "/var/lib";
  return (raiz / "RadiruZizoAccess-Area").string();
}

std::optional<std::string> DiscoLinux::entradaDeOutraConta(const std::string& caminho) {
  // An invalid path reports no entry.
  if (checarCaminho(caminho)) return std::nullopt;
  return entradaDeOutraContaEm(caminho, ::geteuid(), 0);
}

std::vector<std::string> DiscoLinux::protegidosDoSistema() {
  return {"/etc/shadow", "/etc/shadow-", "/etc/gshadow", "/etc/gshadow-", "/etc/sudoers", "/etc/sudoers.d"};
}

}  // namespace quorva
