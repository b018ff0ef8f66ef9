/*
 * Derives the program's folders from the executable path and the ProgramData variable.
 */
#include "core/pastas.h"

namespace quorva {

std::filesystem::path exeDir(Sistema& sistema) { return sistema.caminhoExecutavel().parent_path(); }

std::filesystem::path pastaDados(Sistema& sistema) {
  auto base = sistema.ambiente("ProgramData");
  std::filesystem::path raiz;
  if (base && !base->empty()) {
    raiz = *base;
  } else {
    // An unset or empty ProgramData on Windows leaves an empty root, so the result is the relative
    // path RadiruZizoAccess.
    raiz = sistema.versao().familia == VersaoSO::Familia::windows ? std::filesystem::path{} : "/var/lib";
  }
  return raiz / "RadiruZizoAccess";
}

}  // namespace quorva
