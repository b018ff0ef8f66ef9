/*
 * Carries out folder operations relative to the folder's own descriptor, so each name is resolved
 * in that folder alone and a link standing in the name's place is not followed. Names pass
 * checarNome first. Listing goes through listarDescritor, which apagarEm also uses to walk a tree
 * depth first. What this process creates is handed to the folder by entregarCriado, which settles
 * owner and mode through modoCriado; substituir instead copies owner, extended attributes and mode
 * from the file being replaced, then renames the new one over it. Paths built by exibir appear in
 * messages only.
 */
#include "platform/linux/posix/pasta_aberta_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/posse.h"
#include "platform/linux/posix/arquivo_aberto_linux.h"
#include "platform/linux/posix/descritores_disco.h"
#include "platform/linux/posix/pastas_usuario.h"

namespace quorva {
namespace {

// Deeper trees are refused rather than walked: each level holds one descriptor.
constexpr int profundidadeMaxima = 4096;

// O_NOFOLLOW makes the open fail when the last element is a symbolic link, and O_DIRECTORY makes
// it fail when that element is not a folder; falhaAbrirPasta turns the link case into its own
// message.
constexpr int flagsPasta = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One path element: never empty, ".", "..", and without a separator or NUL.
Erro checarNome(std::string_view nome) {
  // The NUL is passed with an explicit length of 2, since a plain "/\0" literal would stop at the
  // NUL and search for the slash alone. A name such as "a/b" or ".." is refused here, before any
  // system call, so each call names an entry of this folder itself.
  if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of(std::string_view("/\0", 2)) != nome.npos) {
    return Falha{"nome inválido: \"" + std::string(nome) + "\""};
  }
  return {};
}

TipoEntrada tipoDeModo(mode_t modo) {
  if (S_ISREG(modo)) return TipoEntrada::arquivo;
  if (S_ISDIR(modo)) return TipoEntrada::pasta;
  if (S_ISLNK(modo)) return TipoEntrada::link;
  return TipoEntrada::outro;
}

// DT_UNKNOWN, which some file systems report for every entry, gives no kind, so listarDescritor
// asks fstatat instead.
std::optional<TipoEntrada> tipoDeDirent(unsigned char tipo) {
  switch (tipo) {
    case DT_REG:
      return TipoEntrada::arquivo;
    case DT_DIR:
      return TipoEntrada::pasta;
    case DT_LNK:
      return TipoEntrada::link;
    case DT_UNKNOWN:
      return std::nullopt;
    default:
      return TipoEntrada::outro;
  }
}

// Only the seconds of the modification time are kept, and st_size is taken as it is for every
// kind, folders and links included.
InfoEntrada infoDe(std::string nome, const struct stat& st) {
  return InfoEntrada{std::move(nome), tipoDeModo(st.st_mode), true, static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec)};
}

// The entries of the folder `pasta`, sorted by name bytes. An entry whose details cannot be read
// (removed meanwhile, say) stays in the list without them.
Resultado<std::vector<InfoEntrada>> listarDescritor(int pasta, bool detalhes, const std::string& exibido) {
  // A descriptor of its own, so that reading does not move the folder handle's position.
  Descritor proprio(::openat(pasta, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!proprio) return falhaDisco("listar", exibido, errno);
  const PosseC<DIR, ::closedir> dir(::fdopendir(proprio.get()));
  if (!dir) return falhaDisco("listar", exibido, errno);
  // The descriptor is released only after fdopendir succeeded. On failure proprio still owns it
  // and closes it, and on success closedir does, so it is closed once either way.
  static_cast<void>(proprio.soltar());  // the stream owns it now

  std::vector<InfoEntrada> entradas;
  for (;;) {
    // readdir returns null both at the end and on error, and sets errno only on error, so errno is
    // cleared before each call to tell the two apart.
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (e == nullptr) {
      if (errno != 0) return falhaDisco("listar", exibido, errno);
      break;
    }
    const std::string_view nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    const auto tipo = tipoDeDirent(e->d_type);
    struct stat st {};
    // fstatat runs when details were asked for or the kind is unknown. With AT_SYMLINK_NOFOLLOW a
    // link reports itself, not its target.
    if ((detalhes || !tipo) && ::fstatat(pasta, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      auto info = infoDe(std::string(nome), st);
      // Details were fetched only to learn the kind, so only the name and kind are kept, as when
      // no details are asked for.
      if (!detalhes) info = InfoEntrada{std::move(info.nome), info.tipo};
      entradas.push_back(std::move(info));
    } else {
      // Reached when no stat was needed or when it failed; an unknown kind then becomes outro.
      entradas.push_back(InfoEntrada{std::string(nome), tipo.value_or(TipoEntrada::outro)});
    }
  }
  std::sort(entradas.begin(), entradas.end(),
            [](const InfoEntrada& a, const InfoEntrada& b) { return a.nome < b.nome; });
  return entradas;
}

// Removes `nome` (of kind `tipo`) inside `pasta`, a folder with everything below it first. Links
// are removed themselves; a folder swapped for a link meanwhile is refused by O_NOFOLLOW.
Erro apagarEm(int pasta, const std::string& nome, TipoEntrada tipo, const std::string& exibido, int profundidade) {
  // Anything but a folder, a link to a folder included, takes one unlinkat: the link goes and its
  // target stays.
  if (tipo != TipoEntrada::pasta) {
    if (::unlinkat(pasta, nome.c_str(), 0) != 0) return falhaDisco("apagar", exibido, errno);
    return {};
  }
  // Depth counts the levels below the name given to apagarArvore, which starts at 0.
  if (profundidade >= profundidadeMaxima) {
    return Falha{"não foi possível apagar " + exibido + ": pastas aninhadas demais"};
  }
  {
    // The block closes sub once its entries are gone and before the folder itself is removed, so
    // only the descriptors of the levels still being walked stay open.
    const Descritor sub(::openat(pasta, nome.c_str(), flagsPasta));
    if (!sub) return falhaDisco("apagar", exibido, errno);
    // Only kinds are asked for. They choose between unlinkat and recursion, and DT_UNKNOWN entries
    // are still resolved by fstatat.
    auto entradas = listarDescritor(sub.get(), false, exibido);
    if (!entradas) return entradas.falha();
    for (const auto& e : *entradas) {
      // The first failure stops the walk: what was removed before it stays removed, and the rest
      // is left in place.
      if (auto erro = apagarEm(sub.get(), e.nome, e.tipo, exibido + "/" + e.nome, profundidade + 1)) return erro;
    }
  }
  // AT_REMOVEDIR removes only an empty folder, so an entry added during the walk makes this fail.
  if (::unlinkat(pasta, nome.c_str(), AT_REMOVEDIR) != 0) return falhaDisco("apagar", exibido, errno);
  return {};
}

// A list or value whose size may change between asking for it and reading it; none on failure,
// with errno set.
template <class Ler>
std::optional<std::vector<char>> lerVariavel(const Ler& ler) {
  for (;;) {
    // A null buffer with size 0 asks only for the current size.
    const ssize_t n = ler(nullptr, 0);
    if (n < 0) return std::nullopt;
    std::vector<char> v(static_cast<std::size_t>(n));
    // A size of 0 needs no second call, and the vector stays empty.
    const ssize_t lido = n == 0 ? 0 : ler(v.data(), v.size());
    if (lido >= 0) {
      // The second call may return less than was asked for, so the vector is cut to what was read.
      v.resize(static_cast<std::size_t>(lido));
      return v;
    }
    // ERANGE means the value grew between the two calls, so the size is asked for again. For
    // example, 40 bytes are reported and 60 are present at reading; the read gives ERANGE, and a
    // new round sizes the buffer at 60.
    if (errno != ERANGE) return std::nullopt;
  }
}

// The extended attributes of `de` (access lists, capabilities, labels) onto `para`.
Erro copiarAtributos(int de, int para, const std::string& exibido) {
  const auto nomes = lerVariavel([&](char* b, std::size_t n) { return ::flistxattr(de, b, n); });
  // ENOTSUP, from a file system without extended attributes, counts as nothing to copy rather than
  // as a failure.
  if (!nomes) return errno == ENOTSUP ? Erro{} : falhaDisco("ler os atributos de", exibido, errno);
  const char* fim = nomes->data() + nomes->size();
  // The list holds names back to back, each ended by a NUL, so stepping by strlen plus one visits
  // each name. For "a\0bc\0" the names start at offsets 0 and 2.
  for (const char* nome = nomes->data(); nome < fim; nome += std::strlen(nome) + 1) {
    const auto valor = lerVariavel([&](char* b, std::size_t n) { return ::fgetxattr(de, nome, b, n); });
    if (!valor && errno == ENODATA) continue;  // removed meanwhile
    if (!valor) return falhaDisco("ler os atributos de", exibido, errno);
    if (::fsetxattr(para, nome, valor->data(), valor->size(), 0) != 0) {
      return falhaDisco("copiar os atributos de", exibido, errno);
    }
  }
  return {};
}

// What replaces the file `de` takes its owner, group, extended attributes and mode, in that order:
// a change of owner clears set-id bits and capabilities, and the mode settles an access list's mask.
Erro copiarDonoEPermissoes(int de, int para, const std::string& exibido) {
  struct stat st {};
  struct stat novo {};
  if (::fstat(de, &st) != 0 || ::fstat(para, &novo) != 0) return falhaDisco("consultar", exibido, errno);
  // fchown is skipped when owner and group already match, which spares a non-root process a call
  // it may not be allowed to make.
  if ((st.st_uid != novo.st_uid || st.st_gid != novo.st_gid) && ::fchown(para, st.st_uid, st.st_gid) != 0) {
    return falhaDisco("manter o dono de", exibido, errno);
  }
  if (auto erro = copiarAtributos(de, para, exibido)) return erro;
  // The mask 07777 keeps the permission, set-id and sticky bits and drops the file-type bits of
  // st_mode.
  if (::fchmod(para, st.st_mode & 07777) != 0) return falhaDisco("manter as permissões de", exibido, errno);
  return {};
}

}  // namespace

// Each class of the folder is checked for both its read and enter bits (050 for group, 005 for
// others). Only when both are set does the created entry get read for that class, plus enter for a
// folder. Under a folder of 0755, a file gets 0600 | 040 | 004 = 0644 and a folder gets 0755.
// Under 0750 a file gets 0640, and under 0711 it stays 0600.
unsigned modoCriado(unsigned pasta, bool ehPasta) {
  const unsigned leitura = ehPasta ? 05 : 04;
  unsigned modo = ehPasta ? 0700 : 0600;
  if ((pasta & 0050) == 0050) modo |= leitura << 3;
  if ((pasta & 0005) == 0005) modo |= leitura;
  return modo;
}

PastaAbertaLinux::PastaAbertaLinux(Descritor fd, std::string exibido)
    : fd_(std::move(fd)), exibido_(std::move(exibido)) {}

std::string PastaAbertaLinux::exibir(std::string_view nome) const { return juntarCaminho(exibido_, nome); }

Falha PastaAbertaLinux::falhaAbrirPasta(const std::string& nome, int erro) const {
  struct stat st {};
  // O_NOFOLLOW reports a link with ELOOP, and O_DIRECTORY may report ENOTDIR. For those two errors
  // fstatat checks whether the name really is a link before saying so; every other case keeps the
  // plain error.
  if ((erro == ELOOP || erro == ENOTDIR) && ::fstatat(fd_.get(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    return Falha{exibir(nome) + " é um link simbólico, que não é seguido"};
  }
  return falhaDisco("abrir", exibir(nome), erro);
}

Erro PastaAbertaLinux::entregarCriado(int fd, const std::string& nome) const {
  struct stat pasta {};
  struct stat criado {};
  if (::fstat(fd_.get(), &pasta) != 0 || ::fstat(fd, &criado) != 0) return falhaDisco("consultar", exibir(nome), errno);
  // Only what is ours: something another account slipped in under the name is left as it is.
  if (criado.st_uid != ::geteuid()) return {};
  // Only root can give a file away, so owner and group change only then, and only when they differ
  // from the folder's.
  if (::geteuid() == 0 && (criado.st_uid != pasta.st_uid || criado.st_gid != pasta.st_gid) &&
      ::fchown(fd, pasta.st_uid, pasta.st_gid) != 0) {
    return falhaDisco("passar ao dono da pasta", exibir(nome), errno);
  }
  // The mode follows the folder's mode, not the umask, replacing the 0600 or 0700 used at creation
  // with what modoCriado gives.
  if (::fchmod(fd, modoCriado(pasta.st_mode, S_ISDIR(criado.st_mode))) != 0) {
    return falhaDisco("ajustar as permissões de", exibir(nome), errno);
  }
  return {};
}

Resultado<Descritor> PastaAbertaLinux::abrirProprio(const std::string& nome, int acesso) const {
  // abrirRegular refuses a link, anything but a regular file, and (for writing) a second name.
  auto fd = abrirRegular(fd_.get(), nome, acesso, false, exibir(nome));
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return falhaDisco("consultar", exibir(nome), errno);
  // Three checks must all pass: the owner is this process's effective user, the file has no second
  // name reachable from elsewhere, and neither group nor others may write to it.
  if (st.st_uid != ::geteuid() || st.st_nlink != 1 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Falha{exibir(nome) + " não foi feito por este programa e não é usado"};
  }
  return fd;
}

Resultado<std::vector<InfoEntrada>> PastaAbertaLinux::listar(bool detalhes) {
  return listarDescritor(fd_.get(), detalhes, exibido_);
}

Resultado<InfoEntrada> PastaAbertaLinux::detalhes(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  struct stat st {};
  // With AT_SYMLINK_NOFOLLOW a link is described itself, with kind link, rather than its target.
  if (::fstatat(fd_.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return falhaDisco("consultar", exibir(n), errno);
  return infoDe(n, st);
}

Resultado<std::unique_ptr<PastaAberta>> PastaAbertaLinux::abrirPasta(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  Descritor sub(::openat(fd_.get(), n.c_str(), flagsPasta));
  if (!sub) return falhaAbrirPasta(n, errno);
  return std::unique_ptr<PastaAberta>(std::make_unique<PastaAbertaLinux>(std::move(sub), exibir(n)));
}

Resultado<std::unique_ptr<ArquivoAberto>> PastaAbertaLinux::abrirArquivo(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  auto fd = abrirRegular(fd_.get(), n, O_RDONLY, false, exibir(n));
  if (!fd) return fd.falha();
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(*fd), exibir(n)));
}

Resultado<std::unique_ptr<ArquivoAberto>> PastaAbertaLinux::criarArquivo(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  // O_EXCL both tells a new file from an existing one and never follows a link in the name.
  Descritor fd(::openat(fd_.get(), n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd) {
    // Only a file this call created is handed over; an existing one keeps its owner and mode.
    if (auto erro = entregarCriado(fd.get(), n)) return *erro;
  } else if (errno == EEXIST) {
    // The name already existed, so it is opened for reading and writing through abrirRegular,
    // which refuses a link or anything but a regular file.
    auto existente = abrirRegular(fd_.get(), n, O_RDWR, false, exibir(n));
    if (!existente) return existente.falha();
    fd = std::move(*existente);
  } else {
    return falhaDisco("criar", exibir(n), errno);
  }
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(fd), exibir(n)));
}

Resultado<std::unique_ptr<ArquivoAberto>> PastaAbertaLinux::criarArquivoPrivado(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  Descritor fd(::openat(fd_.get(), n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // Unlike criarArquivo, an existing name is a failure here (EEXIST), so the file returned is
  // always one this call made. It is not handed to the folder: it stays 0600 and owned by this
  // process.
  if (!fd) return falhaDisco("criar", exibir(n), errno);
  // The umask may only have narrowed it; the owner still needs to read and write it.
  if (::fchmod(fd.get(), 0600) != 0) return falhaDisco("ajustar as permissões de", exibir(n), errno);
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(fd), exibir(n)));
}

Resultado<std::unique_ptr<ArquivoAberto>> PastaAbertaLinux::abrirArquivoProprio(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  // abrirProprio applies the owner, link-count and write checks before the file is used.
  auto fd = abrirProprio(n, O_RDWR);
  if (!fd) return fd.falha();
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(*fd), exibir(n)));
}

Resultado<std::unique_ptr<PastaAberta>> PastaAbertaLinux::criarPasta(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  // An existing entry under the name is not an error; the openat below then refuses it unless it
  // is a folder and not a link.
  const bool criada = ::mkdirat(fd_.get(), n.c_str(), 0700) == 0;
  if (!criada && errno != EEXIST) return falhaDisco("criar", exibir(n), errno);
  Descritor sub(::openat(fd_.get(), n.c_str(), flagsPasta));
  if (!sub) return falhaAbrirPasta(n, errno);
  // Only a folder made by this call is handed over; one that already existed keeps its owner and
  // mode.
  if (criada) {
    if (auto erro = entregarCriado(sub.get(), n)) return *erro;
  }
  return std::unique_ptr<PastaAberta>(std::make_unique<PastaAbertaLinux>(std::move(sub), exibir(n)));
}

Resultado<std::unique_ptr<PastaAberta>> PastaAbertaLinux::criarPastaPrivada(std::string_view nome) {
  if (auto erro = checarNome(nome)) return *erro;
  const std::string n(nome);
  // An existing folder is accepted, but only after the owner check below, and its mode is forced
  // to 0700.
  if (::mkdirat(fd_.get(), n.c_str(), 0700) != 0 && errno != EEXIST) return falhaDisco("criar", exibir(n), errno);
  Descritor sub(::openat(fd_.get(), n.c_str(), flagsPasta));
  if (!sub) return falhaAbrirPasta(n, errno);
  struct stat st {};
  if (::fstat(sub.get(), &st) != 0) return falhaDisco("consultar", exibir(n), errno);
  if (st.st_uid != ::geteuid()) return Falha{exibir(n) + " pertence a outra conta e não é usada"};
  // fchmod runs only when the mode is not exactly 0700, so a set-id or sticky bit also triggers
  // it.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(sub.get(), 0700) != 0) {
    return falhaDisco("ajustar as permissões de", exibir(n), errno);
  }
  return std::unique_ptr<PastaAberta>(std::make_unique<PastaAbertaLinux>(std::move(sub), exibir(n)));
}

Erro PastaAbertaLinux::apagarArquivo(std::string_view nome) {
  if (auto erro = checarNome(nome)) return erro;
  const std::string n(nome);
  // With flags of 0 only a non-folder is removed; a folder fails here and needs apagarArvore.
  if (::unlinkat(fd_.get(), n.c_str(), 0) != 0) return falhaDisco("apagar", exibir(n), errno);
  return {};
}

Erro PastaAbertaLinux::apagarArvore(std::string_view nome) {
  if (auto erro = checarNome(nome)) return erro;
  const std::string n(nome);
  struct stat st {};
  // The kind comes from fstatat without following links, so a link named here is removed itself
  // and its target stays.
  if (::fstatat(fd_.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return falhaDisco("apagar", exibir(n), errno);
  return apagarEm(fd_.get(), n, tipoDeModo(st.st_mode), exibir(n), 0);
}

Erro PastaAbertaLinux::substituir(std::string_view de, std::string_view para) {
  if (auto erro = checarNome(de)) return erro;
  if (auto erro = checarNome(para)) return erro;
  const std::string origem(de);
  const std::string destino(para);
  // The new content must be a file this account made, checked through abrirProprio before anything
  // is changed.
  auto novo = abrirProprio(origem, O_RDONLY);
  if (!novo) return novo.falha();
  struct stat st {};
  // Only a regular file counts as something being replaced. When the name is absent or is anything
  // else, the new file is treated as freshly created and handed to the folder instead.
  const bool haAntigo = ::fstatat(fd_.get(), destino.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  if (haAntigo) {
    auto antigo = abrirRegular(fd_.get(), destino, O_RDONLY, false, exibir(destino));
    if (!antigo) return antigo.falha();
    // Owner, attributes and mode are copied onto the new file before the rename, so the name never
    // shows the new content with permissions other than the old file's.
    if (auto erro = copiarDonoEPermissoes(antigo->get(), novo->get(), exibir(destino))) return erro;
  } else if (auto erro = entregarCriado(novo->get(), origem)) {
    return erro;
  }
  // renameat swaps the name in one step, so a reader of destino sees either the old file or the
  // new one.
  if (::renameat(fd_.get(), origem.c_str(), fd_.get(), destino.c_str()) != 0) {
    return falhaDisco("renomear", exibir(origem) + " para " + destino, errno);
  }
  return {};
}

Resultado<std::string> PastaAbertaLinux::caminhoFinal() { return caminhoDoDescritor(fd_.get(), exibido_); }

}  // namespace quorva
