/*
 * Tests the start-up checks. linhaInicio formats the one start line, versaoSuportada decides which
 * systems can run, and iniciarDiagnostico writes that line to the installer log through the fake
 * platform. For an unsupported version it also shows a box and returns false, so the caller can
 * stop.
 */
#include "core/inicio.h"

#include <gtest/gtest.h>


#include "core/log_instalador.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

// args counts the elements after the program name: two elements give args=1, three give args=2,
// and none give args=0 with an empty exe. The argument values, such as the word after --senha,
// never appear in the line.
TEST(LinhaInicio, TextoExato) {
  EXPECT_EQ(linhaInicio({VersaoSO::Familia::windows, 10, 0, 19045}, true,
                        {R"(C:\Program Files\RadiruZizoAccess\quorva-agent.exe)", "run"}),
            R"(início: RadiruZizo Access 1.8.8 | Windows 10.0 build 19045 | admin=true | args=1 | exe=C:\Program Files\RadiruZizoAccess\quorva-agent.exe)");
  EXPECT_EQ(linhaInicio({VersaoSO::Familia::linux, 6, 1, 0}, false, {"./quorva-agent", "--senha", "abc"}),
            "início: RadiruZizo Access 1.8.8 | Linux 6.1 build 0 | admin=false | args=2 | exe=./quorva-agent");
  EXPECT_EQ(linhaInicio({VersaoSO::Familia::linux, 6, 1, 0}, false, {}),
            "início: RadiruZizo Access 1.8.8 | Linux 6.1 build 0 | admin=false | args=0 | exe=");
}

// Windows is accepted from major version 10 up, so 6.3 and 9.9 are refused; Linux is accepted even
// at 3.10.
TEST(VersaoSuportada, WindowsDezOuMaisELinux) {
  EXPECT_FALSE(versaoSuportada({VersaoSO::Familia::windows, 6, 3, 9600}));
  EXPECT_FALSE(versaoSuportada({VersaoSO::Familia::windows, 9, 9, 0}));
  EXPECT_TRUE(versaoSuportada({VersaoSO::Familia::windows, 10, 0, 14393}));
  EXPECT_TRUE(versaoSuportada({VersaoSO::Familia::linux, 3, 10, 0}));
}

class IniciarDiagnostico : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
};

// A supported version returns true, shows no box and logs the line with the admin flag that was
// set.
TEST_F(IniciarDiagnostico, Windows10RegistraESegue) {
  falsa.sistema.v = {VersaoSO::Familia::windows, 10, 0, 19045};
  falsa.sistema.admin = false;
  EXPECT_TRUE(iniciarDiagnostico(falsa.plataforma, {"quorva-agent.exe", "tray"}));
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
  const std::string log = teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]);
  EXPECT_NE(log.find(" início: RadiruZizo Access 1.8.8 | Windows 10.0 build 19045 | admin=false | args=1 | "
                     "exe=quorva-agent.exe\n"),
            std::string::npos)
      << log;
}

// An unsupported version returns false and shows exactly one box naming the version as
// major.minor. The start line is still logged, with admin=true coming from the fake's default.
TEST_F(IniciarDiagnostico, Windows81RecusaNomeandoAVersao) {
  falsa.sistema.v = {VersaoSO::Familia::windows, 6, 3, 9600};
  EXPECT_FALSE(iniciarDiagnostico(falsa.plataforma, {"quorva-agent.exe"}));
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].first, "RadiruZizo Access");
  EXPECT_EQ(falsa.caixa.mostradas[0].second,
            "Este computador usa o Windows 6.3, que o RadiruZizo Access não suporta.\n\n"
            "É necessário Windows 10 ou superior (Windows Server 2016 ou superior).\n\n"
            "Fale com o suporte Quorva.");
  const std::string log = teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]);
  EXPECT_NE(log.find(" início: RadiruZizo Access 1.8.8 | Windows 6.3 build 9600 | admin=true | args=0 | "
                     "exe=quorva-agent.exe\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace quorva
