/*
 * Gives the disk layer a regular file over its POSIX descriptor: read, write, size, truncate,
 * seek, final path and close. Each failure becomes a message naming the file by exibido_, the path
 * it was reached by, with the errno text.
 */
#include "platform/linux/posix/arquivo_aberto_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/linux/posix/descritores_disco.h"
#include "platform/linux/posix/escrever_tudo.h"

namespace quorva {

ArquivoAbertoLinux::ArquivoAbertoLinux(Descritor fd, std::string exibido)
    : fd_(std::move(fd)), exibido_(std::move(exibido)) {}

Resultado<std::size_t> ArquivoAbertoLinux::ler(std::span<std::uint8_t> dados) {
  for (;;) {
    // A short count is returned as it is; 0 means end of file. Only EINTR is retried.
    const ssize_t n = ::read(fd_.get(), dados.data(), dados.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return falhaDisco("ler", exibido_, errno);
  }
}

Erro ArquivoAbertoLinux::escrever(std::span<const std::uint8_t> dados) {
  // The bytes are viewed as chars, uncopied; escreverTudo repeats until all are written.
  const std::string_view bytes(reinterpret_cast<const char*>(dados.data()), dados.size());
  if (!escreverTudo(fd_.get(), bytes)) return falhaDisco("gravar", exibido_, errno);
  return {};
}

Resultado<std::int64_t> ArquivoAbertoLinux::tamanho() {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return falhaDisco("consultar", exibido_, errno);
  return static_cast<std::int64_t>(st.st_size);
}

Erro ArquivoAbertoLinux::definirTamanho(std::int64_t n) {
  // A negative size is refused as EINVAL before it could become an off_t.
  if (n < 0) return falhaDisco("redimensionar", exibido_, EINVAL);
  if (::ftruncate(fd_.get(), static_cast<off_t>(n)) != 0) return falhaDisco("redimensionar", exibido_, errno);
  return {};
}

Erro ArquivoAbertoLinux::posicionar(std::int64_t posicao) {
  // Negative offsets are refused as EINVAL; lseek with SEEK_SET takes an absolute offset from the
  // start.
  if (posicao < 0) return falhaDisco("posicionar em", exibido_, EINVAL);
  if (::lseek(fd_.get(), static_cast<off_t>(posicao), SEEK_SET) < 0) {
    return falhaDisco("posicionar em", exibido_, errno);
  }
  return {};
}

// Resolved from the descriptor; exibido_ only names the file in a failure.
Resultado<std::string> ArquivoAbertoLinux::caminhoFinal() { return caminhoDoDescritor(fd_.get(), exibido_); }

Erro ArquivoAbertoLinux::fechar() {
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  if (fd_.fechar() != 0) return falhaDisco("fechar", exibido_, errno);
  return {};
}

}  // namespace quorva
