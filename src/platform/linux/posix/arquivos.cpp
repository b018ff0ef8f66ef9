/*
 * Writes files atomically, creates a folder with its ancestors, and reads a small file only when
 * it passes ownership and mode checks. The write goes through a temporary beside the target,
 * created by mkostemp, given opcoes.modo, filled and then renamed over the target. opcoes.duravel
 * adds an fsync of the data and of the folder. A guard unlinks the temporary on any failure before
 * the rename.
 */
#include "platform/arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/escrever_tudo.h"
#include "base/erro_sistema.h"

namespace quorva {
namespace {

Falha falhaDe(const std::string& acao, const std::filesystem::path& p, int e) {
  return Falha{"não foi possível " + acao + " " + p.string() + ": " + textoErrno(e)};
}

// Removes the temporary file unless the rename took it away.
struct TemporarioPendente {
  std::string caminho;
  bool ativo = true;
  ~TemporarioPendente() {
    if (ativo) ::unlink(caminho.c_str());
  }
};

void sincronizarPasta(const std::filesystem::path& pasta) {
  // The descriptor closes when d goes out of scope; a folder that cannot be opened is skipped.
  const Descritor d(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Durability of the rename only; the new content is already complete on disk.
  if (d) ::fsync(d.get());
}

}  // namespace

Erro gravarArquivoAtomico(const std::filesystem::path& destino, std::string_view conteudo,
                          const OpcoesGravacao& opcoes) {
  // mkostemp creates the file exclusively (O_EXCL) under a name nobody could have prepared, with
  // mode 0600 at most until the fchmod below.
  std::string modelo = destino.string() + ".tmp.XXXXXX";
  Descritor fd(::mkostemp(modelo.data(), O_CLOEXEC));
  if (!fd) return falhaDe("gravar", destino, errno);
  TemporarioPendente tmp{modelo};
  // After this the final mode is opcoes.modo exactly, whatever the umask was.
  if (::fchmod(fd.get(), static_cast<mode_t>(opcoes.modo)) != 0) return falhaDe("gravar", destino, errno);
  if (!escreverTudo(fd.get(), conteudo)) return falhaDe("gravar", destino, errno);
  // Only when durable: the data reaches disk before the rename can.
  if (opcoes.duravel && ::fsync(fd.get()) != 0) return falhaDe("gravar", destino, errno);
  // Close errors are reported, since a delayed write failure can surface there.
  if (fd.fechar() != 0) return falhaDe("gravar", destino, errno);
  if (::rename(modelo.c_str(), destino.c_str()) != 0) return falhaDe("gravar", destino, errno);
  // The temporary's name was consumed by the rename, so the guard is disarmed.
  tmp.ativo = false;
  if (opcoes.duravel) {
    auto pasta = destino.parent_path();
    sincronizarPasta(pasta.empty() ? std::filesystem::path(".") : pasta);
  }
  return {};
}

// Creates ancestors before the folder itself. With "/a" present, "/a/b/c" recurses to "/a/b",
// finds "/a", then makes "/a/b" and "/a/b/c". A name that exists but is not a folder fails as
// ENOTDIR.
Erro criarPastaComAncestrais(const std::filesystem::path& pasta, unsigned modo) {
  struct stat st {};
  if (::stat(pasta.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return falhaDe("criar", pasta, ENOTDIR);
  }
  const auto pai = pasta.parent_path();
  // Stops at "/" (its own parent) and at the empty parent of a relative name such as "x".
  if (!pai.empty() && pai != pasta) {
    if (auto erro = criarPastaComAncestrais(pai, modo)) return erro;
  }
  // EEXIST counts as success: the folder may appear between the stat and the mkdir.
  if (::mkdir(pasta.c_str(), static_cast<mode_t>(modo)) != 0 && errno != EEXIST) return falhaDe("criar", pasta, errno);
  return {};
}

Resultado<std::optional<std::string>> lerArquivoConfiavel(const std::filesystem::path& arquivo, std::size_t limite) {
  // O_NONBLOCK keeps a FIFO planted under this name from hanging the open; regular files ignore it.
  const Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    // Absent means an empty optional; any other open error is a failure.
    if (errno == ENOENT) return std::optional<std::string>{};
    return falhaDe("ler", arquivo, errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return falhaDe("ler", arquivo, errno);
  if (!S_ISREG(st.st_mode)) return Falha{arquivo.string() + " não é um arquivo comum"};
  // Accepted owners are root and this process's effective user only.
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
    return Falha{arquivo.string() + " pertence a outro usuário (uid " + std::to_string(st.st_uid) +
                 "); deve pertencer ao root"};
  }
  // Any group or other write bit fails, whatever the owner.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char modo[8];
    std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return Falha{arquivo.string() + " pode ser alterado por outros usuários (modo " + modo +
                 "); deve ter modo 0600"};
  }
  std::string conteudo;
  char bloco[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), bloco, sizeof bloco);
    if (n < 0) {
      if (errno == EINTR) continue;
      return falhaDe("ler", arquivo, errno);
    }
    if (n == 0) break;
    conteudo.append(bloco, static_cast<std::size_t>(n));
    // The size is checked after each 8192-byte block, so the read stops at most one block past
    // limite.
    if (conteudo.size() > limite) {
      return Falha{arquivo.string() + " é grande demais (mais de " + std::to_string(limite) + " bytes)"};
    }
  }
  return std::optional<std::string>{std::move(conteudo)};
}

}  // namespace quorva
