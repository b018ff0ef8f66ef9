#include "signal/gravador_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "core/descritor.h"
#include "core/escrever_tudo.h"

namespace quorva {
namespace {

Falha falhaDe(std::string_view acao, const std::filesystem::path& caminho, int erro) {
  return Falha{std::string(acao) + " " + caminho.string() + ": " + std::generic_category().message(erro)};
}

Erro criarComAncestrais(const std::filesystem::path& pasta) {
  struct stat st {};
  if (::stat(pasta.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return falhaDe("criar", pasta, ENOTDIR);
  }
  const auto pai = pasta.parent_path();
  if (!pai.empty() && pai != pasta) {
    if (auto erro = criarComAncestrais(pai)) return erro;
  }
  if (::mkdir(pasta.c_str(), 0755) != 0 && errno != EEXIST) return falhaDe("criar", pasta, errno);
  return {};
}

}  // namespace

Erro prepararPastaDados(const std::filesystem::path& pastaDados, PastaCompartilhada& compartilhada) {
  if (auto erro = criarComAncestrais(pastaDados)) return erro;
  return compartilhada.abrirAosUsuarios(pastaDados);
}

GravadorStatus::GravadorStatus(std::filesystem::path pastaDados)
    : temporario_(pastaDados / "status.json.tmp"), final_(pastaDados / "status.json") {}

Erro GravadorStatus::gravar(const Status& status) {
  const std::string conteudo = jsonStatus(status);
  std::lock_guard trava(muGravacao_);

  // Whatever sits under the temporary name (a leftover, or a link planted by a user) goes first;
  // O_EXCL then guarantees the file written is one this call created.
  ::unlink(temporario_.c_str());
  Descritor fd(::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return falhaDe("gravar", temporario_, errno);
  // The umask must not keep the tray, in the user's account, from reading it.
  if (::fchmod(fd.get(), 0644) != 0 || !escreverTudo(fd.get(), conteudo)) {
    const int erro = errno;
    fd.fechar();
    ::unlink(temporario_.c_str());
    return falhaDe("gravar", temporario_, erro);
  }
  if (fd.fechar() != 0) {
    const int erro = errno;
    ::unlink(temporario_.c_str());
    return falhaDe("gravar", temporario_, erro);
  }
  if (::rename(temporario_.c_str(), final_.c_str()) != 0) return falhaDe("renomear", final_, errno);
  return {};
}

}  // namespace quorva
