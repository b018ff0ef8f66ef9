#include "platform/arquivos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

std::vector<std::string> nomesNaPasta(const std::filesystem::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST(GravarArquivoAtomico, ModoDoDonoApenasSejaQualForAUmask) {
  teste::PastaTemporaria pasta;
  for (mode_t mascara : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    teste::UmaskTemporaria umask(mascara);
    const auto alvo = pasta / "segredo";
    teste::escreverArquivo(alvo, "antigo e mais comprido");
    ::chmod(alvo.c_str(), 0666);
    ASSERT_EQ(gravarArquivoAtomico(alvo, "novo"), Erro{});
    EXPECT_EQ(teste::lerArquivo(alvo), "novo");
    EXPECT_EQ(teste::modoArquivo(alvo), 0600u) << std::oct << mascara;
    EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::string>{"segredo"});
  }
}

TEST(GravarArquivoAtomico, SubstituiOLinkSemEscreverNoAlvo) {
  teste::PastaTemporaria pasta;
  teste::escreverArquivo(pasta / "outro", "intacto");
  std::filesystem::create_symlink(pasta / "outro", pasta / "segredo");
  ASSERT_EQ(gravarArquivoAtomico(pasta / "segredo", "novo"), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "outro"), "intacto");
  EXPECT_FALSE(std::filesystem::is_symlink(pasta / "segredo"));
  EXPECT_EQ(teste::lerArquivo(pasta / "segredo"), "novo");
}

TEST(GravarArquivoAtomico, FalhaNaoDeixaRastro) {
  teste::PastaTemporaria pasta;
  std::filesystem::create_directory(pasta / "segredo");
  const Erro e = gravarArquivoAtomico(pasta / "segredo", "novo");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->texto, "não foi possível gravar " + (pasta / "segredo").string() + ": Is a directory");
  EXPECT_EQ(nomesNaPasta(pasta.caminho()), std::vector<std::string>{"segredo"});
  EXPECT_TRUE(std::filesystem::is_directory(pasta / "segredo"));
}

class LerArquivoConfiavel : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::filesystem::path arquivo = pasta / "ajustes.json";
};

TEST_F(LerArquivoConfiavel, AusenteNaoEErro) {
  auto r = lerArquivoConfiavel(arquivo, 100);
  ASSERT_TRUE(r.ok()) << r;
  EXPECT_FALSE(r->has_value());
}

TEST_F(LerArquivoConfiavel, LeArquivoDoDonoComEscritaSoDele) {
  teste::escreverArquivo(arquivo, "{\"a\":1}");
  for (mode_t modo : {mode_t{0600}, mode_t{0644}, mode_t{0400}}) {
    ::chmod(arquivo.c_str(), modo);
    auto r = lerArquivoConfiavel(arquivo, 100);
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(r->value_or("ausente"), "{\"a\":1}");
  }
}

TEST_F(LerArquivoConfiavel, RecusaOQueNaoEArquivoComumOuEGrandeDemais) {
  std::filesystem::create_directory(arquivo);
  auto pastaNoLugar = lerArquivoConfiavel(arquivo, 100);
  ASSERT_FALSE(pastaNoLugar.ok());
  EXPECT_EQ(pastaNoLugar.falha().texto, arquivo.string() + " não é um arquivo comum");
  std::filesystem::remove(arquivo);

  // A FIFO must neither hang the reader nor be accepted.
  ASSERT_EQ(::mkfifo(arquivo.c_str(), 0600), 0);
  auto fifo = lerArquivoConfiavel(arquivo, 100);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.falha().texto, arquivo.string() + " não é um arquivo comum");
  std::filesystem::remove(arquivo);

  teste::escreverArquivo(arquivo, std::string(101, 'x'));
  ::chmod(arquivo.c_str(), 0600);
  auto grande = lerArquivoConfiavel(arquivo, 100);
  ASSERT_FALSE(grande.ok());
  EXPECT_EQ(grande.falha().texto, arquivo.string() + " é grande demais (mais de 100 bytes)");
  EXPECT_TRUE(lerArquivoConfiavel(arquivo, 101).ok());
}

}  // namespace
}  // namespace quorva
