/*
 * Tests msgBox, which shows a box through the fake platform and writes the title and text to the
 * installer log as one line. It passes the text through semSegredoNoLog, so a connection text
 * never reaches the log. Also checks where caminhosLogInstalador places the two log files and what
 * logInstalador writes when the data folder is missing.
 */
#include "core/mensagem.h"

#include <gtest/gtest.h>


#include "core/log_instalador.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

class MsgBox : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
};

// The box shows the full text. In the log, each line break becomes " / " (so "\n\n" gives " /  /
// "), and everything from the QRV1. marker to the end, including "\nfim", is replaced by one
// notice.
TEST_F(MsgBox, RegistraSemTextoDeConexaoEMostraTudo) {
  msgBox(falsa.plataforma, "RadiruZizo Access", "Texto de conexão:\n\nQRV1.eyJpZCI6IjAxIn0\nfim");
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].second, "Texto de conexão:\n\nQRV1.eyJpZCI6IjAxIn0\nfim");
  const std::string log = teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]);
  EXPECT_NE(log.find(" mensagem: RadiruZizo Access | Texto de conexão: /  / [texto de conexão omitido do registro]\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("QRV1."), std::string::npos);
}

TEST_F(MsgBox, TresLinhasViramUma) {
  msgBox(falsa.plataforma, "T", "a\nb\nc");
  const std::string log = teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]);
  EXPECT_NE(log.find(" mensagem: T | a / b / c\n"), std::string::npos) << log;
}

// Text without the marker comes back unchanged, and the bare marker alone is replaced whole.
TEST(SemSegredoNoLog, SemPrefixoDevolveOTexto) {
  EXPECT_EQ(semSegredoNoLog("nada aqui"), "nada aqui");
  EXPECT_EQ(semSegredoNoLog("QRV1."), "[texto de conexão omitido do registro]");
}

// The first path is in the temporary folder and the second in the data folder. With no data
// folder, only the first file is written. Its length, 19 + 1 + 8 + 1, is the stamp, a space,
// "linha um" and the newline.
TEST(LogInstalador, PastaDeDadosAusenteAindaEscreveNoTemporario) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  const auto caminhos = caminhosLogInstalador(falsa.sistema);
  EXPECT_EQ(caminhos[0], pasta / "tmp" / "RadiruZizoAccess-instalador.log");
  EXPECT_EQ(caminhos[1], pasta / "ProgramData" / "RadiruZizoAccess" / "instalador.log");
  logInstalador(falsa.sistema, "linha um");
  const std::string log = teste::lerArquivo(caminhos[0]);
  // "YYYY-MM-DD HH:MM:SS linha um\n"
  ASSERT_EQ(log.size(), 19u + 1 + 8 + 1) << log;
  EXPECT_EQ(log[4], '-');
  EXPECT_EQ(log[7], '-');
  EXPECT_EQ(log[13], ':');
  EXPECT_EQ(log.substr(20), "linha um\n");
  EXPECT_FALSE(std::filesystem::exists(caminhos[1]));
}

}  // namespace
}  // namespace quorva
