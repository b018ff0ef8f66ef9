/*
 * Tests migrarConfig and hashSenhaEmVigor. A config with an empty "pw" gets the PBKDF2 hash of the
 * deployment's default password, salted with the config id; the hash is written back to
 * config.json through the protection object and stored in the caller's record. A config that
 * already has a hash is left alone. Missing both the hash and a default password is an error, and
 * a failed write leaves the hash empty.
 */
#include "core/senha_padrao.h"

#include <gtest/gtest.h>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

// PBKDF2-HMAC-SHA256("padrao-de-teste", "qrv-pw:0123456789abcdef", 100000, 32), computed with
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:padrao-de-teste
//     -kdfopt salt:qrv-pw:0123456789abcdef -kdfopt iter:100000 PBKDF2
constexpr std::string_view kHashPadrao = "e40b96b936dd501d10973f4eb216bc4ce66cb00437abbaa1b431de603ddad6ad";

class MigrarConfig : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::ProtecaoFalsa protecao;
  // Fields in the order id, key, name, pw, as config.json shows them; pw starts empty.
  Config semSenha{"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1", ""};
  Implantacao comPadrao = [] {
    Implantacao i = implantacaoPadrao();
    i.senhaPadrao = "padrao-de-teste";
    return i;
  }();
};

// The record is written, read back and then migrated. The file must hold exactly the four keys in
// that order, indented by two spaces, with no final newline. The fake protection records two
// entries over the first write and the migration. Reading the file again must give the migrated
// record.
TEST_F(MigrarConfig, PreencheOHashDaSenhaPadraoEGravaAsQuatroChaves) {
  ASSERT_EQ(gravarConfig(pasta.caminho(), semSenha, protecao), Erro{});
  auto lido = loadConfig(pasta.caminho());
  ASSERT_TRUE(lido.ok()) << lido;
  auto mudou = migrarConfig(pasta.caminho(), *lido, comPadrao, protecao);
  ASSERT_TRUE(mudou.ok()) << mudou;
  EXPECT_TRUE(*mudou);
  EXPECT_EQ(lido->PW, kHashPadrao);
  EXPECT_EQ(teste::lerArquivo(pasta / "config.json"),
            "{\n"
            "  \"id\": \"0123456789abcdef\",\n"
            "  \"key\": \"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\",\n"
            "  \"name\": \"PC1\",\n"
            "  \"pw\": \"e40b96b936dd501d10973f4eb216bc4ce66cb00437abbaa1b431de603ddad6ad\"\n"
            "}");
  EXPECT_EQ(protecao.protegidos.size(), 2u);
  auto relido = loadConfig(pasta.caminho());
  ASSERT_TRUE(relido.ok()) << relido;
  EXPECT_EQ(*relido, *lido);
}

// mudou is false and nothing is written: config.json is never created.
TEST_F(MigrarConfig, ComHashNaoMexeEmNada) {
  Config comSenha = semSenha;
  comSenha.PW = std::string(64, 'a');
  auto mudou = migrarConfig(pasta.caminho(), comSenha, comPadrao, protecao);
  ASSERT_TRUE(mudou.ok()) << mudou;
  EXPECT_FALSE(*mudou);
  EXPECT_FALSE(std::filesystem::exists(pasta / "config.json"));
  // Even without a default password, a record that has its hash needs nothing.
  EXPECT_TRUE(migrarConfig(pasta.caminho(), comSenha, implantacaoPadrao(), protecao).ok());
}

// The error names both missing sources, and neither the record nor the folder is touched.
TEST_F(MigrarConfig, SemSenhaPadraoNaImplantacaoEErro) {
  auto mudou = migrarConfig(pasta.caminho(), semSenha, implantacaoPadrao(), protecao);
  ASSERT_FALSE(mudou.ok());
  EXPECT_EQ(mudou.falha().texto,
            "não há senha de acesso neste computador: config.json sem \"pw\" e implantacao.json sem \"senha_padrao\"");
  EXPECT_EQ(semSenha.PW, "");
  EXPECT_FALSE(std::filesystem::exists(pasta / "config.json"));
}

// The folder does not exist, so the write fails. The error carries the file path and the system's
// message, and PW stays empty.
TEST_F(MigrarConfig, FalhaDeGravacaoDeixaOHashVazio) {
  auto mudou = migrarConfig(pasta / "nao-existe", semSenha, comPadrao, protecao);
  ASSERT_FALSE(mudou.ok());
  EXPECT_EQ(mudou.falha().texto, "não foi possível gravar " + (pasta / "nao-existe" / "config.json").string() +
                                     ": No such file or directory");
  EXPECT_EQ(semSenha.PW, "");
}

// A stored hash wins even without a default password. Without one, the hash of the default is
// used, and with neither the result is the failure kErroSemSenhaPadrao.
TEST_F(MigrarConfig, HashEmVigor) {
  Config comSenha = semSenha;
  comSenha.PW = std::string(64, 'b');
  EXPECT_EQ(*hashSenhaEmVigor(comSenha, implantacaoPadrao()), comSenha.PW);
  EXPECT_EQ(*hashSenhaEmVigor(semSenha, comPadrao), kHashPadrao);
  auto nenhum = hashSenhaEmVigor(semSenha, implantacaoPadrao());
  ASSERT_FALSE(nenhum.ok());
  EXPECT_EQ(nenhum.falha().texto, kErroSemSenhaPadrao);
}

}  // namespace
}  // namespace quorva
