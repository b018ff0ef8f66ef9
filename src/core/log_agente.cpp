#include "core/log_agente.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "core/descritor.h"
#include "core/registro.h"

namespace quorva {
namespace {

constexpr int modoLog = 0644;

Falha falhaSistema(const std::filesystem::path& caminho, int erro) {
  return Falha{caminho.string() + ": " + std::system_category().message(erro)};
}

Erro abrirLogProcesso(const std::filesystem::path& caminho, std::optional<std::uintmax_t> limite) {
  Descritor fd(::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, modoLog));
  if (!fd) return falhaSistema(caminho, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return falhaSistema(caminho, errno);
  if (limite && static_cast<std::uintmax_t>(st.st_size) > *limite && ::ftruncate(fd.get(), 0) != 0) {
    return falhaSistema(caminho, errno);
  }
  // The log sits beside a program run as root: never leave it writable by others, whatever mode an
  // older file had.
  if ((st.st_mode & 07777 & ~static_cast<mode_t>(modoLog)) != 0) ::fchmod(fd.get(), st.st_mode & modoLog);
  direcionarLog(fd.soltar());
  return {};
}

}  // namespace

Erro abrirLogAgente(const std::filesystem::path& pasta) {
  return abrirLogProcesso(pasta / "agent.log", limiteLogAgenteBytes);
}

Erro abrirLogServico(const std::filesystem::path& pasta) { return abrirLogProcesso(pasta / "service.log", std::nullopt); }

}  // namespace quorva
