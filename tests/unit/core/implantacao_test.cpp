/*
 * Tests carregarImplantacao, which reads implantacao.json from a folder and returns either a
 * deployment record or a failure whose text names the key and the rule broken. Each case writes
 * the file through the fixture with a chosen permission mode, then checks the parsed fields or the
 * exact error text. The cases cover: defaults when the file is absent, full and partial override,
 * a type and value check per key, syntax errors that must not quote the password, and refusal of a
 * file that other users can change or that belongs to another owner.
 */
#include "core/implantacao.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/vazamento.h"

namespace quorva {
namespace {

// Two base64 texts that the loader accepts as update keys; the full-file test expects them back
// unchanged, and the refusal table reuses the first under an unknown key name, so only the name
// can cause that refusal.
constexpr std::string_view kChave1 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
constexpr std::string_view kChave2 = "//79/Pv6+fj39vX08/Lx8O/u7ezr6uno5+bl5OPi4eA=";

class CarregarImplantacao : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::filesystem::path arquivo = pasta / "implantacao.json";

  // Mode 0600 is the default so that the permission check passes unless a test asks otherwise. The
  // loader gets the folder, not the file path, so it must find implantacao.json by its fixed name.
  Resultado<Implantacao> carregar(std::string_view texto, unsigned modo = 0600) {
    teste::escreverArquivo(arquivo, texto);
    std::filesystem::permissions(arquivo, static_cast<std::filesystem::perms>(modo));
    return carregarImplantacao(pasta.caminho());
  }
};

TEST_F(CarregarImplantacao, SemArquivoValemOsPadroesSemSenha) {
  auto impl = carregarImplantacao(pasta.caminho());
  ASSERT_TRUE(impl.ok()) << impl;
  const Implantacao padrao = implantacaoPadrao();
  EXPECT_EQ(impl->brokers, padrao.brokers);
  EXPECT_EQ(impl->stun, padrao.stun);
  EXPECT_FALSE(impl->senhaPadrao.has_value());
  EXPECT_TRUE(impl->chavesAtualizacao.empty());
  EXPECT_EQ(impl->digestAutorizacao, "");
  ASSERT_EQ(padrao.brokers.size(), 2u);
  for (const auto& b : padrao.brokers) {
    EXPECT_EQ(b.rfind("ssl://", 0), 0u) << b;
    EXPECT_TRUE(b.ends_with(":8883")) << b;
  }
  ASSERT_EQ(padrao.stun.size(), 3u);
  for (const auto& s : padrao.stun) EXPECT_EQ(s.rfind("stun:", 0), 0u) << s;
}

// Every key present replaces its default. An empty "stun" list is accepted here, while an empty
// "brokers" list is refused in the table below.
TEST_F(CarregarImplantacao, ArquivoCompletoSubstituiTudo) {
  const std::string texto = R"({
    "brokers": ["ssl://127.0.0.1:18883"],
    "stun": [],
    "senha_padrao": "padrão de teste",
    "chaves_atualizacao": {"k1": ")" + std::string(kChave1) + R"(", "k2": ")" + std::string(kChave2) + R"("},
    "host_atualizacao": "atualiza.local",
    "ftp_host_padrao": "ftp.local",
    "ftp_usuario_padrao": "agente",
    "digest_autorizacao": "337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8"
  })";
  auto impl = carregar(texto);
  ASSERT_TRUE(impl.ok()) << impl;
  EXPECT_EQ(impl->brokers, std::vector<std::string>{"ssl://127.0.0.1:18883"});
  EXPECT_TRUE(impl->stun.empty());
  EXPECT_EQ(impl->senhaPadrao, std::optional<std::string>("padrão de teste"));
  EXPECT_EQ(impl->chavesAtualizacao,
            (std::map<std::string, std::string>{{"k1", std::string(kChave1)}, {"k2", std::string(kChave2)}}));
  EXPECT_EQ(impl->hostAtualizacao, "atualiza.local");
  EXPECT_EQ(impl->ftpHostPadrao, "ftp.local");
  EXPECT_EQ(impl->ftpUsuarioPadrao, "agente");
  EXPECT_EQ(impl->digestAutorizacao, "337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8");
}

// Mode 0644 is accepted, because only write permission for group or others is refused. Keys left
// out keep their default, and hostAtualizacao defaults to empty.
TEST_F(CarregarImplantacao, ChavesAusentesFicamComOPadrao) {
  auto impl = carregar(R"({"senha_padrao": "outra-senha-1"})", 0644);
  ASSERT_TRUE(impl.ok()) << impl;
  EXPECT_EQ(impl->brokers, implantacaoPadrao().brokers);
  EXPECT_EQ(impl->stun, implantacaoPadrao().stun);
  EXPECT_EQ(impl->senhaPadrao, std::optional<std::string>("outra-senha-1"));
  EXPECT_EQ(impl->hostAtualizacao, "");
}

// Each entry pairs a bad document with the exact error text. The misspelt "senha_padao" shows that
// an unknown key is refused rather than ignored, and null for senha_padrao is refused like a
// number.
TEST_F(CarregarImplantacao, RecusaConteudoErrado) {
  struct Caso {
    std::string texto, erro;
  };
  const std::string k1 = std::string(kChave1);
  for (const auto& [texto, erro] : {
           Caso{"[]", "implantacao.json inválido: o conteúdo não é um objeto JSON"},
           Caso{R"({"brokers": "ssl://a:8883"})", "implantacao.json: \"brokers\" deve ser uma lista de textos"},
           Caso{R"({"brokers": ["ssl://a:8883", 7]})",
                "implantacao.json: \"brokers\" deve ser uma lista de textos não vazios"},
           Caso{R"({"brokers": []})", "implantacao.json: \"brokers\" precisa de pelo menos um endereço"},
           Caso{R"({"stun": {"a": 1}})", "implantacao.json: \"stun\" deve ser uma lista de textos"},
           Caso{R"({"stun": [""]})", "implantacao.json: \"stun\" deve ser uma lista de textos não vazios"},
           Caso{R"({"senha_padrao": 12345678})", "implantacao.json: \"senha_padrao\" deve ser um texto"},
           Caso{R"({"senha_padrao": null})", "implantacao.json: \"senha_padrao\" deve ser um texto"},
           Caso{R"({"senha_padrao": "curta"})",
                "implantacao.json: \"senha_padrao\" recusada: a senha precisa ter pelo menos 8 caracteres"},
           Caso{R"({"senha_padrao": " com espaço "})",
                "implantacao.json: \"senha_padrao\" recusada: a senha não pode começar nem terminar com espaço"},
           Caso{R"({"chaves_atualizacao": ["a"]})",
                "implantacao.json: \"chaves_atualizacao\" deve ser um objeto com \"k1\" e \"k2\""},
           Caso{R"({"chaves_atualizacao": {"k3": ")" + k1 + R"("}})",
                "implantacao.json: \"chaves_atualizacao.k3\" não é uma chave conhecida"},
           Caso{R"({"chaves_atualizacao": {"k1": 1}})", "implantacao.json: \"chaves_atualizacao.k1\" deve ser um texto"},
           Caso{R"({"chaves_atualizacao": {"k2": "AAEC"}})",
                "implantacao.json: \"chaves_atualizacao.k2\" deve ser uma chave pública Ed25519 de 32 bytes em base64"},
           Caso{R"({"host_atualizacao": ["x"]})", "implantacao.json: \"host_atualizacao\" deve ser um texto"},
           Caso{R"({"ftp_host_padrao": 1})", "implantacao.json: \"ftp_host_padrao\" deve ser um texto"},
           Caso{R"({"ftp_usuario_padrao": false})", "implantacao.json: \"ftp_usuario_padrao\" deve ser um texto"},
           Caso{R"({"digest_autorizacao": "ABC"})",
                "implantacao.json: \"digest_autorizacao\" deve ter 64 caracteres hexadecimais minúsculos"},
           Caso{R"({"senha_padao": "erro-de-digitacao"})", "implantacao.json: \"senha_padao\" não é uma chave conhecida"},
       }) {
    auto impl = carregar(texto);
    ASSERT_FALSE(impl.ok()) << texto;
    EXPECT_EQ(impl.falha().texto, erro) << texto;
  }
  // The truncated text {"brokers": [ has 13 characters, so the reported column 14, byte 14 points
  // one past its end.
  auto ruim = carregar("{\"brokers\": [");
  ASSERT_FALSE(ruim.ok());
  EXPECT_EQ(ruim.falha().texto,
            "implantacao.json inválido: erro de sintaxe na linha 1, coluna 14 (byte 14): fim inesperado do documento");
}

// A byte the JSON reader refuses inside the default password: the error names where and what, and
// carries no piece of the password (the library's own message quotes it).
TEST_F(CarregarImplantacao, ByteRuimNaSenhaPadraoNaoMostraASenha) {
  // The bad piece goes between two known halves: a control byte, a byte that is not valid UTF-8, a
  // raw newline and the unknown escape \q. trechoVazado must find no piece of the joined password
  // in the error.
  const std::string antes = "Kx7-Qw9#Zp4!mV", depois = "Rt5_Hy8$Nb2";
  for (const char* ruim : {"\x01", "\xff", "\n", "\\q"}) {
    const std::string texto = "{\n  \"brokers\": [\"ssl://a:8883\"],\n  \"senha_padrao\": \"" + antes + ruim + depois + "\"\n}";
    auto impl = carregar(texto);
    ASSERT_FALSE(impl.ok()) << texto;
    // Each of the four inputs must still be reported as a syntax error with its line.
    EXPECT_EQ(impl.falha().texto.rfind("implantacao.json inválido: erro de sintaxe na linha ", 0), 0u)
        << impl.falha().texto;
    EXPECT_EQ(teste::trechoVazado(impl.falha().texto, antes + depois), std::nullopt) << impl.falha().texto;
  }
}

// 0620 gives group write, 0602 gives others write and 0666 gives both. The message prints the mode
// with %04o, so 0620 appears as "0620".
TEST_F(CarregarImplantacao, RecusaArquivoQueOutrosPodemAlterar) {
  const std::string valido = R"({"senha_padrao": "padrao-de-teste"})";
  for (unsigned modo : {0620u, 0602u, 0666u}) {
    auto impl = carregar(valido, modo);
    ASSERT_FALSE(impl.ok()) << std::oct << modo;
    char m[8];
    std::snprintf(m, sizeof m, "%04o", modo);
    EXPECT_EQ(impl.falha().texto, "implantacao.json recusado: " + arquivo.string() +
                                      " pode ser alterado por outros usuários (modo " + m + "); deve ter modo 0600");
  }
  EXPECT_TRUE(carregar(valido, 0644).ok());
}

// Changing the owner needs root, so the test is skipped otherwise. The file is set to 0600 so that
// only the owner, uid 12345, can cause the refusal.
TEST_F(CarregarImplantacao, RecusaArquivoDeOutroDono) {
  if (::geteuid() != 0) GTEST_SKIP() << "mudar o dono de um arquivo exige root";
  teste::escreverArquivo(arquivo, R"({"senha_padrao": "padrao-de-teste"})");
  std::filesystem::permissions(arquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(::chown(arquivo.c_str(), 12345, 12345), 0);
  auto impl = carregarImplantacao(pasta.caminho());
  ASSERT_FALSE(impl.ok());
  EXPECT_EQ(impl.falha().texto, "implantacao.json recusado: " + arquivo.string() +
                                    " pertence a outro usuário (uid 12345); deve pertencer ao root");
}

}  // namespace
}  // namespace quorva
