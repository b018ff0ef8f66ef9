#include "platform/arquivo_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;

// What an account that can write to the log's folder may plant under the log's name.
struct Plantio {
  const char* nome;
  std::function<void(const fs::path& log, const fs::path& alvo)> plantar;
};

std::ostream& operator<<(std::ostream& os, const Plantio& p) { return os << p.nome; }

class LogComPlantio : public ::testing::TestWithParam<Plantio> {
 protected:
  void SetUp() override {
    // A root-only file the planted name points at: it must come out untouched.
    teste::escreverArquivo(alvo, "segredo do root\n");
    ASSERT_EQ(::chmod(alvo.c_str(), 0600), 0);
    GetParam().plantar(log, alvo);
  }
  void alvoIntacto() const {
    EXPECT_EQ(teste::lerArquivo(alvo), "segredo do root\n");
    EXPECT_EQ(teste::modoArquivo(alvo), 0600u);
  }

  teste::PastaTemporaria pasta;
  const fs::path log = pasta / "instalador.log";
  const fs::path alvo = pasta / "alvo";
};

TEST_P(LogComPlantio, AbrirRecusaSemSeguirNemEsperar) {
  const auto aberto = abrirArquivoLog(log);
  ASSERT_FALSE(aberto.ok());
  EXPECT_NE(aberto.falha().texto.find(log.string()), std::string::npos) << aberto.falha().texto;
  alvoIntacto();
}

TEST_P(LogComPlantio, AnexarPulaOArquivo) {
  EXPECT_FALSE(anexarAoLog(log, "linha\n"));
  alvoIntacto();
}

INSTANTIATE_TEST_SUITE_P(
    Plantios, LogComPlantio,
    ::testing::Values(
        Plantio{"link simbólico", [](const fs::path& log, const fs::path& alvo) { fs::create_symlink(alvo, log); }},
        Plantio{"link físico", [](const fs::path& log, const fs::path& alvo) { fs::create_hard_link(alvo, log); }},
        // Opening a FIFO for writing would wait for a reader for ever.
        Plantio{"FIFO", [](const fs::path& log, const fs::path&) { ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0); }},
        Plantio{"arquivo de outro usuário",
                [](const fs::path& log, const fs::path&) {
                  teste::escreverArquivo(log, "");
                  ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
                }}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ArquivoLog, CriaAnexaEEstreitaOModo) {
  teste::PastaTemporaria pasta;
  const auto log = pasta / "agent.log";
  teste::escreverArquivo(log, "antes\n");
  ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
  auto aberto = abrirArquivoLog(log);
  ASSERT_TRUE(aberto.ok()) << aberto;
  EXPECT_EQ(teste::modoArquivo(log), 0644u);
  EXPECT_EQ((*aberto)->tamanho(), 6u);
  EXPECT_TRUE((*aberto)->anexar("depois\n"));
  EXPECT_EQ(teste::lerArquivo(log), "antes\ndepois\n");
  EXPECT_TRUE(anexarAoLog(pasta / "novo.log", "um\n"));
  EXPECT_EQ(teste::lerArquivo(pasta / "novo.log"), "um\n");
  EXPECT_EQ(teste::modoArquivo(pasta / "novo.log"), 0644u);
}

// A log with a limit never grows much past it while written, not only when opened.
TEST(ArquivoLog, ComLimiteEhEsvaziadoAoPassarDele) {
  teste::PastaTemporaria pasta;
  const auto log = pasta / "agent.log";
  auto aberto = abrirArquivoLog(log, OpcoesArquivoLog{0644, 100});
  ASSERT_TRUE(aberto.ok()) << aberto;
  const std::string linha(40, 'x');
  for (int i = 0; i < 3; ++i) ASSERT_TRUE((*aberto)->anexar(linha + "\n"));  // 123 bytes: past the limit
  EXPECT_EQ(fs::file_size(log), 123u);
  ASSERT_TRUE((*aberto)->anexar("nova\n"));
  EXPECT_EQ(teste::lerArquivo(log), "nova\n");
  EXPECT_EQ((*aberto)->tamanho(), 5u);
}

}  // namespace
}  // namespace quorva
