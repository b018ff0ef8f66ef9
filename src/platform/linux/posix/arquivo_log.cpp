#include "platform/arquivo_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/erro_sistema.h"
#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/escrever_tudo.h"

namespace quorva {
namespace {

// O_NOFOLLOW refuses a symbolic link in the last component; O_NONBLOCK keeps a FIFO from hanging
// the open (a regular file ignores it); O_NOCTTY keeps a terminal from becoming ours.
constexpr int kFlagsAbertura = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

Resultado<Descritor> abrirSeguro(const std::filesystem::path& caminho, unsigned modo, struct stat& st) {
  Descritor fd(::open(caminho.c_str(), kFlagsAbertura, static_cast<mode_t>(modo)));
  if (!fd) return falhaErrno(caminho.string(), errno);
  if (::fstat(fd.get(), &st) != 0) return falhaErrno(caminho.string(), errno);
  if (!S_ISREG(st.st_mode)) return Falha{caminho.string() + ": não é um arquivo comum"};
  if (st.st_uid != ::geteuid()) return Falha{caminho.string() + ": pertence a outro usuário"};
  if (st.st_nlink != 1) return Falha{caminho.string() + ": tem mais de um nome (link físico)"};
  // Writes must block like any regular file's; only the open had to avoid waiting.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return falhaErrno(caminho.string(), errno);
  // Never leave the log wider than asked, whatever mode an older file had.
  if ((st.st_mode & 07777 & ~static_cast<mode_t>(modo)) != 0) ::fchmod(fd.get(), st.st_mode & modo);
  return fd;
}

class ArquivoLogLinux final : public ArquivoLog {
 public:
  ArquivoLogLinux(Descritor fd, std::uintmax_t tamanho, std::optional<std::uintmax_t> limite)
      : fd_(std::move(fd)), tamanho_(tamanho), limite_(limite) {}

  void escrever(std::string_view linha) const noexcept override { anexar(linha); }

  bool anexar(std::string_view linha) const noexcept override {
    std::lock_guard trava(mu_);
    if (limite_ && tamanho_ > *limite_ && ::ftruncate(fd_.get(), 0) == 0) tamanho_ = 0;
    if (!escreverTudo(fd_.get(), linha)) return false;
    tamanho_ += linha.size();
    return true;
  }

  std::uintmax_t tamanho() const noexcept override {
    std::lock_guard trava(mu_);
    return tamanho_;
  }

 private:
  const Descritor fd_;
  mutable std::mutex mu_;
  mutable std::uintmax_t tamanho_;  // mu_
  const std::optional<std::uintmax_t> limite_;
};

}  // namespace

Resultado<std::shared_ptr<ArquivoLog>> abrirArquivoLog(const std::filesystem::path& caminho,
                                                      const OpcoesArquivoLog& opcoes) {
  struct stat st {};
  auto fd = abrirSeguro(caminho, opcoes.modo, st);
  if (!fd) return fd.falha();
  auto tamanho = static_cast<std::uintmax_t>(st.st_size);
  if (opcoes.limite && tamanho > *opcoes.limite) {
    if (::ftruncate(fd->get(), 0) != 0) return falhaErrno(caminho.string(), errno);
    tamanho = 0;
  }
  return std::shared_ptr<ArquivoLog>(std::make_shared<ArquivoLogLinux>(std::move(*fd), tamanho, opcoes.limite));
}

bool anexarAoLog(const std::filesystem::path& caminho, std::string_view linha, unsigned modo) {
  struct stat st {};
  auto fd = abrirSeguro(caminho, modo, st);
  return fd && escreverTudo(fd->get(), linha);
}

}  // namespace quorva
