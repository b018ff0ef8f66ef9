/*
 * Writes a file readable and writable only by its owner, and reads a small file only when its
 * ownership and mode pass checks. The write creates a uniquely named temporary beside the target,
 * sets its mode, writes all of it, fsyncs, closes it, renames it over the target and finally
 * fsyncs the parent folder. Descriptors travel in a unique_ptr with a closing deleter, and
 * TemporarioPendente unlinks the temporary on every early return before the rename.
 */
#include "platform/arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace quorva {
namespace {

// A file descriptor as a unique_ptr "pointer", so that every exit path closes it.
struct Descritor {
  int fd = -1;
  Descritor() = default;
  // unique_ptr needs its pointer type to be built from nullptr and compared with ==; this form
  // gives fd -1, which operator bool reports as empty.
  Descritor(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  explicit Descritor(int f) : fd(f) {}
  explicit operator bool() const { return fd >= 0; }
  friend bool operator==(Descritor, Descritor) = default;
};
struct FechaDescritor {
  using pointer = Descritor;
  void operator()(Descritor d) const { ::close(d.fd); }
};
using Fd = std::unique_ptr<int, FechaDescritor>;

std::string textoErrno(int e) { return std::strerror(e); }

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

// Loops because write may take fewer bytes than offered: 10000 bytes accepted as 4096 leave 5904
// for the next pass. On failure errno is left for the caller to report.
bool escreverTudo(int fd, std::string_view dados) {
  while (!dados.empty()) {
    const ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void sincronizarPasta(const std::filesystem::path& pasta) {
  Fd d(Descritor(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  // Durability of the rename only; the new content is already complete on disk.
  if (d) ::fsync(d.get().fd);
}

}  // namespace

Erro gravarArquivoPrivado(const std::filesystem::path& destino, std::string_view conteudo) {
  // mkostemp overwrites the six X's in place, so afterwards modelo holds the temporary's real
  // name, in the target's own folder, so that rename never has to cross filesystems.
  std::string modelo = destino.string() + ".XXXXXX";
  Fd fd(Descritor(::mkostemp(modelo.data(), O_CLOEXEC)));
  if (!fd) return falhaDe("gravar", destino, errno);
  TemporarioPendente tmp{modelo};
  // mkostemp honours the umask; the file must end up exactly owner read-write.
  if (::fchmod(fd.get().fd, S_IRUSR | S_IWUSR) != 0) return falhaDe("gravar", destino, errno);
  if (!escreverTudo(fd.get().fd, conteudo)) return falhaDe("gravar", destino, errno);
  if (::fsync(fd.get().fd) != 0) return falhaDe("gravar", destino, errno);
  // release() hands the descriptor over so the deleter will not close it again; a failing close is
  // still reported as a failed write.
  if (::close(fd.release().fd) != 0) return falhaDe("gravar", destino, errno);
  // rename replaces the target in one step: a reader sees either the old content or the new, never
  // a mix.
  if (::rename(modelo.c_str(), destino.c_str()) != 0) return falhaDe("gravar", destino, errno);
  // The temporary name no longer exists after the rename, so the guard must not unlink it.
  tmp.ativo = false;
  auto pasta = destino.parent_path();
  // A bare name such as "cfg" has an empty parent, which stands for the current folder ".".
  sincronizarPasta(pasta.empty() ? std::filesystem::path(".") : pasta);
  return {};
}

Resultado<std::optional<std::string>> lerArquivoConfiavel(const std::filesystem::path& arquivo, std::size_t limite) {
  // O_NONBLOCK keeps a FIFO planted under this name from hanging the open; regular files ignore it.
  Fd fd(Descritor(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
  if (!fd) {
    // A missing file is not an error: the result is an empty optional.
    if (errno == ENOENT) return std::optional<std::string>{};
    return falhaDe("ler", arquivo, errno);
  }
  struct stat st {};
  if (::fstat(fd.get().fd, &st) != 0) return falhaDe("ler", arquivo, errno);
  if (!S_ISREG(st.st_mode)) return Falha{arquivo.string() + " não é um arquivo comum"};
  // Owner must be root (uid 0) or this process's effective user.
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
    return Falha{arquivo.string() + " pertence a outro usuário (uid " + std::to_string(st.st_uid) +
                 "); deve pertencer ao root"};
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char modo[8];
    // & 07777 keeps the permission bits plus setuid, setgid and sticky; a mode of 0664 prints as
    // "0664", which fits the 8-byte buffer.
    std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return Falha{arquivo.string() + " pode ser alterado por outros usuários (modo " + modo +
                 "); deve ter modo 0600"};
  }
  std::string conteudo;
  char bloco[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get().fd, bloco, sizeof bloco);
    if (n < 0) {
      if (errno == EINTR) continue;
      return falhaDe("ler", arquivo, errno);
    }
    if (n == 0) break;
    conteudo.append(bloco, static_cast<std::size_t>(n));
    // Checked after each block, so a file of exactly limite bytes passes: with limite 10000, reads
    // of 8192 then 1808 end at 10000, while one more byte fails.
    if (conteudo.size() > limite) {
      return Falha{arquivo.string() + " é grande demais (mais de " + std::to_string(limite) + " bytes)"};
    }
  }
  return std::optional<std::string>{std::move(conteudo)};
}

}  // namespace quorva
