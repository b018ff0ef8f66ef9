// What the upload tests share: real folders under a temporary one, the Linux disk, a policy read
// from a policy.json the test writes, and the process log captured.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/hex.h"
#include "files/politica.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/arquivos.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva::teste {

// The Linux disk with the received-files folder put where the test wants it.
struct DiscoComRecebidos : DiscoFalso {
  std::string recebidos;
  std::string pastaRecebidos() override { return recebidos; }
};

struct AmbienteEnvio {
  PastaTemporaria tmp;
  CapturaLog log;
  SistemaFalso sistema;
  DiscoLinux linux{sistema, OrigemDisco{}};
  DiscoComRecebidos disco;
  // With the temporary folder's own links resolved, as final paths report it.
  std::filesystem::path programa = std::filesystem::canonical(tmp.caminho()) / "programa";
  std::filesystem::path dados = std::filesystem::canonical(tmp.caminho()) / "dados";
  PoliticaCaminhos politica{disco, sistema, programa, {}};

  AmbienteEnvio() {
    disco.real = &linux;
    disco.recebidos = (dados / "Quorva-Recebidos").string();
    std::filesystem::create_directories(programa);
    std::filesystem::create_directories(dados);
    politica.recarregarPolitica();
  }

  // Puts this policy.json in force.
  void politicaCom(std::string_view json) {
    escreverArquivo(programa / "policy.json", json);
    std::filesystem::permissions(programa / "policy.json", std::filesystem::perms(0600));
    politica.recarregarPolitica();
  }
};

inline std::string sha256(std::string_view dados) {
  std::array<unsigned char, 32> md{};
  EVP_Digest(dados.data(), dados.size(), md.data(), nullptr, EVP_sha256(), nullptr);
  return hexMinusculo(md);
}

inline std::string parcialDe(const std::filesystem::path& alvo) {
  return (alvo.parent_path() / ("." + alvo.filename().string() + ".quorva-parcial")).string();
}

}  // namespace quorva::teste
