/*
 * Checks that protegerSegredo leaves a secret file readable only by root. Each test makes its file
 * in a new temporary folder with mode 0644 and uid and gid 65534. After success the file must be
 * mode 0600 and owned by root:root. A symbolic link, an absent path or a folder must instead give
 * a "proteger <path>: reason" error, and a link's target must stay untouched.
 */
#include "platform/linux/posix/protecao_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

class ProtecaoSegredo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::geteuid(), 0u) << "a proteção de segredos só pode ser conferida como root"; }

  std::filesystem::path criar(const char* nome) {
    const auto p = pasta / nome;
    teste::escreverArquivo(p, "segredo");
    EXPECT_EQ(::chmod(p.c_str(), 0644), 0);
    EXPECT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    return p;
  }

  teste::PastaTemporaria pasta;
  ProtecaoLinux protecao;
};

TEST_F(ProtecaoSegredo, ArquivoFicaSoDoRoot) {
  const auto p = criar("config.json");
  EXPECT_EQ(protecao.protegerSegredo(p), Erro{});
  const auto st = teste::estadoArquivo(p);
  // Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison, so any of them
  // left set fails it.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
}

TEST_F(ProtecaoSegredo, LinkSimbolicoERecusado) {
  const auto alvo = criar("alvo");
  const auto link = pasta / "config.json";
  std::filesystem::create_symlink(alvo, link);
  EXPECT_EQ(protecao.protegerSegredo(link), falhou("proteger " + link.string() + ": é um link simbólico"));
  const auto st = teste::estadoArquivo(alvo);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_uid, 65534u);
}

TEST_F(ProtecaoSegredo, AusenteOuPastaEErro) {
  const auto ausente = pasta / "nao-existe";
  EXPECT_EQ(protecao.protegerSegredo(ausente), falhou("proteger " + ausente.string() + ": No such file or directory"));
  EXPECT_EQ(protecao.protegerSegredo(pasta.caminho()),
            falhou("proteger " + pasta.caminho().string() + ": não é um arquivo comum"));
}

}  // namespace
}  // namespace quorva
