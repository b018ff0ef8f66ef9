// What a file request works with, over real temporary folders: the Linux disk, the policy read
// from the test's program folder, a recording control channel and a transfer table.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "files/contexto.h"
#include "files/politica.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/rtc/canal_gravador_misto.h"

namespace quorva::teste {

inline const std::string kRecusaPainel = "caminho bloqueado pela política deste computador";

struct AmbientePedidos {
  AmbientePedidos() {
    std::filesystem::create_directories(pasta / "programa");
    std::filesystem::create_directories(pasta / "dados");
    sistema.env["ProgramData"] = (pasta / "dados").string();
    politica.recarregarPolitica();
  }

  // Installs policy.json in the program folder and reloads the policy.
  void definirPolitica(std::string_view json) {
    escreverArquivo(pasta / "programa" / "policy.json", json);
    std::filesystem::permissions(pasta / "programa" / "policy.json", std::filesystem::perms(0600));
    politica.recarregarPolitica();
  }

  // A path under the test's folder as final paths report it (its own links resolved).
  std::string real(const std::filesystem::path& p = {}) const {
    const auto base = std::filesystem::canonical(pasta.caminho());
    return (p.empty() ? base : base / p).string();
  }

  ContextoArquivos contexto() { return ContextoArquivos{canal, xfers, politica, fim.get_token()}; }

  PastaTemporaria pasta;
  SistemaFalso sistema;
  // No graphical session: the roots are the process's account's.
  DiscoLinux disco{sistema, OrigemDisco{{}, 1000, "/home/ana"}};
  PoliticaCaminhos politica{disco, sistema, pasta / "programa", disco.protegidosDoSistema()};
  CanalGravadorMisto canal;
  Transferencias xfers;
  std::stop_source fim;
};

}  // namespace quorva::teste
