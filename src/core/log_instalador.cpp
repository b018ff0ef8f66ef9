#include "core/log_instalador.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/data_hora.h"
#include "core/descritor.h"
#include "core/pastas.h"

namespace quorva {

std::array<std::filesystem::path, 2> caminhosLogInstalador(Sistema& sistema) {
  return {sistema.pastaTemporaria() / "RadiruZizoAccess-instalador.log", pastaDados(sistema) / "instalador.log"};
}

void logInstalador(Sistema& sistema, std::string_view mensagem) {
  std::string linha = carimboLocal('-');
  linha += ' ';
  linha += mensagem;
  linha += '\n';
  for (const auto& caminho : caminhosLogInstalador(sistema)) {
    const Descritor fd(::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) continue;
    // One append per line keeps lines from concurrent writers whole.
    [[maybe_unused]] const auto n = ::write(fd.get(), linha.data(), linha.size());
  }
}

}  // namespace quorva
