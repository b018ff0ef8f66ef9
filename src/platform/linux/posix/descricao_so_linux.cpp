/*
 * Describes the OS: Sistema's version, the distribution name, and uname's machine type, empty when
 * uname fails.
 */
#include <sys/utsname.h>

#include "platform/descricao_so.h"
#include "platform/linux/posix/os_release.h"

namespace quorva {

DescricaoSO descricaoSO(Sistema& sistema) {
  DescricaoSO d{.versao = sistema.versao(), .distribuicao = nomeDistribuicao(), .maquina = {}};
  utsname u{};
  if (::uname(&u) == 0) d.maquina = u.machine;
  return d;
}

}  // namespace quorva
