/*
 * Tests the config file round trip. serializarConfig must give an exact text: two-space indent, no
 * final line end, "pw" dropped when empty, and invalid UTF-8 replaced. gravarConfig writes those
 * bytes with mode 0600 over any older file, leaves no temporary file, and then asks Protecao to
 * guard the file without reporting its failure. loadConfig ignores unknown keys and reports
 * missing files, folders, wrong types and syntax errors. It never repeats the key in an error or
 * when a Config is printed.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/vazamento.h"

namespace quorva {
namespace {

const Config kCompleta{"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1",
                       "337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8"};

// The exact bytes gravarConfig must write for kCompleta; the file ends at "}" with no newline.
constexpr std::string_view kTextoCompleta =
    "{\n"
    "  \"id\": \"0123456789abcdef\",\n"
    "  \"key\": \"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\",\n"
    "  \"name\": \"PC1\",\n"
    "  \"pw\": \"337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8\"\n"
    "}";

TEST(SerializarConfig, FormaExataSemLinhaFinal) {
  EXPECT_EQ(serializarConfig(kCompleta), kTextoCompleta);
  Config semSenha = kCompleta;
  // With PW empty the "pw" member disappears and "name" becomes the last line, without a trailing
  // comma.
  semSenha.PW.clear();
  semSenha.Name = "Estação \"01\"";
  EXPECT_EQ(serializarConfig(semSenha),
            "{\n"
            "  \"id\": \"0123456789abcdef\",\n"
            "  \"key\": \"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\",\n"
            "  \"name\": \"Estação \\\"01\\\"\"\n"
            "}");
  // A host name that is not UTF-8 still gives valid JSON.
  semSenha.Name = "PC\xff";
  // The byte 0xFF becomes U+FFFD rather than failing or passing through raw.
  EXPECT_NE(serializarConfig(semSenha).find("\"name\": \"PC\uFFFD\""), std::string::npos);
}

class GravarConfig : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::ProtecaoFalsa protecao;
};

TEST_F(GravarConfig, GravaOsBytesComModo0600EProtege) {
  ASSERT_EQ(gravarConfig(pasta.caminho(), kCompleta, protecao), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "config.json"), kTextoCompleta);
  EXPECT_EQ(teste::modoArquivo(pasta / "config.json"), 0600u);
  // Protection is asked once, with the final file's path, after the write.
  EXPECT_EQ(protecao.protegidos, std::vector<std::filesystem::path>{pasta / "config.json"});
  auto lido = loadConfig(pasta.caminho());
  ASSERT_TRUE(lido.ok()) << lido;
  EXPECT_EQ(*lido, kCompleta);
}

TEST_F(GravarConfig, SubstituiArquivoAbertoAOutrosEDeixaSoElePronto) {
  teste::escreverArquivo(pasta / "config.json", std::string(500, 'x'));
  // A 500-byte file open to all (0777) is longer than the new text, so an exact read proves no old
  // tail survives, and the mode drops to 0600.
  std::filesystem::permissions(pasta / "config.json", std::filesystem::perms::all);
  ASSERT_EQ(gravarConfig(pasta.caminho(), kCompleta, protecao), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "config.json"), kTextoCompleta);
  EXPECT_EQ(teste::modoArquivo(pasta / "config.json"), 0600u);
  // No temporary file is left beside it.
  std::vector<std::string> nomes;
  // Lists the folder so that any temporary file left beside config.json fails the test.
  for (const auto& e : std::filesystem::directory_iterator(pasta.caminho())) nomes.push_back(e.path().filename());
  EXPECT_EQ(nomes, std::vector<std::string>{"config.json"});
}

TEST_F(GravarConfig, PastaAusenteEErroSemProteger) {
  // A missing folder gives an error naming the full file path with the system message, and
  // protection is never called.
  const Erro e = gravarConfig(pasta / "nao-existe", kCompleta, protecao);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->texto, "não foi possível gravar " + (pasta / "nao-existe" / "config.json").string() +
                          ": No such file or directory");
  EXPECT_TRUE(protecao.protegidos.empty());
}

TEST_F(GravarConfig, FalhaDaProtecaoNaoEReportada) {
  struct ProtecaoQueFalha : Protecao {
    // Protection fails here, yet gravarConfig returns no error and the file is still written.
    Erro protegerSegredo(const std::filesystem::path&) override { return falhou("icacls saiu com 5"); }
  } falha;
  EXPECT_EQ(gravarConfig(pasta.caminho(), kCompleta, falha), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "config.json"), kTextoCompleta);
}

class LoadConfig : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  Resultado<Config> carregar(std::string_view texto) {
    teste::escreverArquivo(pasta / "config.json", texto);
    return loadConfig(pasta.caminho());
  }
};

TEST_F(LoadConfig, IgnoraChavesDesconhecidasEDeixaAusentesVazias) {
  // "extra" is skipped, "pw": null and the missing "key" both load as empty texts.
  auto c = carregar(R"({"name":"Sala 2","extra":[1,2],"id":"00ff","pw":null})");
  ASSERT_TRUE(c.ok()) << c;
  EXPECT_EQ(*c, (Config{"00ff", "", "Sala 2", ""}));
}

TEST_F(LoadConfig, ArquivoAusente) {
  auto c = loadConfig(pasta.caminho());
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.falha().texto, "não foi possível ler " + (pasta / "config.json").string() + ": No such file or directory");
}

TEST_F(LoadConfig, PastaNoLugarDoArquivo) {
  // A folder named config.json gives its own message, "é uma pasta", instead of a system error.
  std::filesystem::create_directory(pasta / "config.json");
  auto c = loadConfig(pasta.caminho());
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.falha().texto, "não foi possível ler " + (pasta / "config.json").string() + ": é uma pasta");
}

TEST_F(LoadConfig, ConteudoInvalido) {
  struct Caso {
    std::string texto, erro;
  };
  for (const auto& [texto, erro] : {
           // The first loop has well-formed JSON of the wrong shape; the second has syntax faults,
           // with 1-based line and column, where column 12 of an 11-byte text means one past its
           // end.
           Caso{"[\"id\"]", "config.json inválido: o conteúdo não é um objeto JSON"},
           Caso{R"({"id": 5})", "config.json: \"id\" deve ser um texto"},
           Caso{R"({"id": "01", "pw": {"h": 1}})", "config.json: \"pw\" deve ser um texto"},
       }) {
    auto c = carregar(texto);
    ASSERT_FALSE(c.ok()) << texto;
    EXPECT_EQ(c.falha().texto, erro) << texto;
  }
  for (const auto& [texto, erro] : {
           Caso{"{\"id\": \"01\"", "config.json inválido: erro de sintaxe na linha 1, coluna 12 (byte 12): "
                                   "fim inesperado do documento"},
           Caso{"", "config.json inválido: erro de sintaxe na linha 1, coluna 1 (byte 1): "
                    "fim inesperado do documento"},
           Caso{"{\"id\": \"01\"} x", "config.json inválido: erro de sintaxe na linha 1, coluna 14 (byte 14): "
                                      "valor desconhecido"},
       }) {
    auto c = carregar(texto);
    ASSERT_FALSE(c.ok()) << texto;
    EXPECT_EQ(c.falha().texto, erro) << texto;
  }
}

// The JSON library quotes the input around a fault; a file cut inside the key must not put the
// key into the error, which goes to the agent log.
TEST_F(LoadConfig, ArquivoCortadoNaChaveNaoMostraAChave) {
  const std::string texto = serializarConfig(kCompleta);
  for (const std::size_t corte : {texto.find(kCompleta.Key) + 30, texto.find(kCompleta.Key) + kCompleta.Key.size()}) {
    auto c = carregar(texto.substr(0, corte));
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.falha().texto.rfind("config.json inválido: erro de sintaxe na linha 3, coluna ", 0), 0u)
        << c.falha().texto;
    EXPECT_EQ(teste::trechoVazado(c.falha().texto, kCompleta.Key), std::nullopt) << c.falha().texto;
  }
}

TEST(ConfigImpressao, NaoMostraAChave) {
  std::ostringstream os;
  // Printing a Config shows the name but not the key.
  os << kCompleta;
  EXPECT_EQ(os.str().find(kCompleta.Key), std::string::npos) << os.str();
  EXPECT_NE(os.str().find("PC1"), std::string::npos);
}

}  // namespace
}  // namespace quorva
