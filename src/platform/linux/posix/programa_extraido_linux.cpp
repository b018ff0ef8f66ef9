/*
 * Checks and opens the files of a program written to disk before it runs. The folder must be a
 * real folder, and the file a regular file. Each must be owned by root or by this process's
 * effective user, and neither may be writable by group or others. conferirPastaDePrograma checks
 * the folder by name. criarArquivoNovo creates a file that must not already exist.
 * abrirProgramaConfiavel checks the file through its open descriptor and returns that descriptor
 * with the file's identity.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/erro_sistema.h"
#include "platform/linux/posix/arquivo_aberto_linux.h"
#include "platform/linux/posix/descritor.h"
#include "platform/programa_extraido.h"

namespace quorva {
namespace {

// Any owner other than root or the effective user is refused.
bool donoConfiavel(const struct stat& st) { return st.st_uid == 0 || st.st_uid == ::geteuid(); }

// Whole nanoseconds: 2 s and 5 ns give 2000000005.
std::int64_t ns(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

Erro conferirPastaDePrograma(const std::filesystem::path& pasta) {
  struct stat st {};
  // lstat does not follow a link, so a link at the name is not a folder and is refused below.
  if (::lstat(pasta.c_str(), &st) != 0) return falhaErrno(pasta.string(), errno);
  if (!S_ISDIR(st.st_mode)) return falhou("a pasta " + pasta.string() + " não é uma pasta");
  if (!donoConfiavel(st)) return falhou("a pasta " + pasta.string() + " pertence a outra conta");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return falhou("a pasta " + pasta.string() + " pode ser alterada por outras contas");
  return {};
}

Resultado<std::unique_ptr<ArquivoAberto>> criarArquivoNovo(const std::filesystem::path& arquivo, unsigned modo) {
  // With O_CREAT, O_EXCL fails if anything, a link included, is already at the name.
  Descritor fd(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo & 07777));
  if (!fd) return falhaErrno("não consegui criar " + arquivo.string(), errno);
  // The umask may have taken bits away.
  if (::fchmod(fd.get(), modo & 07777) != 0) {
    const int e = errno;
    ::unlink(arquivo.c_str());
    return falhaErrno("não consegui ajustar as permissões de " + arquivo.string(), e);
  }
  return std::unique_ptr<ArquivoAberto>(std::make_unique<ArquivoAbertoLinux>(std::move(fd), arquivo.string()));
}

Resultado<ProgramaAberto> abrirProgramaConfiavel(const std::filesystem::path& arquivo) {
  // The checks below use fstat on this descriptor, so they judge the file that was actually
  // opened, whatever the name points to later.
  Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return falhaErrno("não consegui abrir " + arquivo.string(), errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return falhaErrno("não consegui consultar " + arquivo.string(), errno);
  if (!S_ISREG(st.st_mode)) return Falha{"o programa " + arquivo.string() + " não é um arquivo comum"};
  if (!donoConfiavel(st)) return Falha{"o programa " + arquivo.string() + " pertence a outra conta"};
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Falha{"o programa " + arquivo.string() + " pode ser alterado por outras contas"};
  }
  // Reads block again: O_NONBLOCK only kept a FIFO planted at the name from holding the open.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  // Device and inode name the file; its size and modification and change times move when its
  // contents or attributes change.
  IdentidadeArquivo id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::int64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
  return ProgramaAberto{std::make_unique<ArquivoAbertoLinux>(std::move(fd), arquivo.string()), id};
}

}  // namespace quorva
