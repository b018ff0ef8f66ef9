#include "papeis.h"

#include <array>

namespace quorva {
namespace {

constexpr std::array<Papel, 12> kPapeis{{
    {"run", nullptr},
    {"service", nullptr},
    {"tray", nullptr},
    {"info", nullptr},
    {"ftp", nullptr},
    {"senha", papelSenha},
    {"copiar", nullptr},
    {"cliplist", nullptr},
    {"politica", nullptr},
    {"atualizar", nullptr},
    {"uninstall", nullptr},
    {"senha-janela", nullptr},
}};

}  // namespace

const TabelaPapeis& tabelaPapeis() {
  static const TabelaPapeis tabela{kPapeis, nullptr};
  return tabela;
}

}  // namespace quorva
