/*
 * Answers system questions from uname, the effective user id, gethostname, /proc/self/exe and the
 * environment. A failing call gives an empty or default value instead of an error.
 */
#include "platform/linux/posix/sistema_linux.h"

#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/linux/posix/versao_kernel.h"

namespace quorva {

VersaoSO SistemaLinux::versao() {
  utsname u{};
  if (::uname(&u) != 0) return VersaoSO{};
  return versaoDoKernel(u.release);
}

bool SistemaLinux::elevado() { return ::geteuid() == 0; }

std::string SistemaLinux::nomeHost() {
  char nome[HOST_NAME_MAX + 1] = {};
  // One byte is held back and the buffer starts zeroed, so the name stays terminated even when
  // gethostname truncates it without a terminator.
  if (::gethostname(nome, sizeof nome - 1) != 0) return {};
  return nome;
}

std::filesystem::path SistemaLinux::caminhoExecutavel() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : p;
}

std::filesystem::path SistemaLinux::pastaTemporaria() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

std::optional<std::string> SistemaLinux::ambiente(const std::string& nome) {
  const char* v = std::getenv(nome.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace quorva
