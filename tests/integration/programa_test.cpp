#include "core/programa.h"

#include "papeis.h"

#include <gtest/gtest.h>


#include "core/log_instalador.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

class Programa : public ::testing::Test {
 protected:
  std::string log() { return teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]); }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
};

TEST_F(Programa, SenhaSozinhaMostraSoOUso) {
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha"}), 0);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].first, "RadiruZizo Access");
  EXPECT_EQ(falsa.caixa.mostradas[0].second, "Uso: quorva-agent.exe senha NOVASENHA");
  EXPECT_TRUE(falsa.elevacao.pedidos.empty());
  EXPECT_NE(log().find(" início: RadiruZizo Access 1.8.8 | Linux 6.1 build 0 | admin=true | args=1 | "
                       "exe=quorva-agent.exe\n"),
            std::string::npos)
      << log();
}

TEST_F(Programa, SenhaComNovaSenhaVaiParaSetPassword) {
  falsa.sistema.admin = false;  // setPassword then relaunches elevated with the same arguments
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha", "Nova-Senha1", "x"}), 0);
  ASSERT_EQ(falsa.elevacao.pedidos.size(), 1u);
  EXPECT_EQ(falsa.elevacao.pedidos[0], (std::vector<std::string>{"senha", "Nova-Senha1", "x"}));
}

TEST_F(Programa, SemArgumentoOuDesconhecidoVaiParaOInstalador) {
  const std::vector<std::vector<std::string>> linhas = {
      {"quorva-agent.exe"}, {"quorva-agent.exe", "RUN"}, {"quorva-agent.exe", "--help"},
      {"quorva-agent.exe", "--senha", "abc"}, {"quorva-agent.exe", "Senha"}, {}};
  for (const auto& argv : linhas) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), argv), kSaidaPapelIndisponivel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorva-agent: a instalação não está disponível nesta versão do programa\n");
  }
  EXPECT_NE(log().find(" quorva-agent: a instalação não está disponível nesta versão do programa\n"),
            std::string::npos);
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
}

TEST_F(Programa, PapeisAindaAusentesDizemQueNaoEstaoDisponiveis) {
  for (const char* papel : {"service", "tray", "info", "ftp", "copiar", "cliplist", "politica", "atualizar",
                            "uninstall", "senha-janela"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", papel}), kSaidaPapelIndisponivel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorva-agent: a função \"" + std::string(papel) +
                                                            "\" não está disponível nesta versão do programa\n");
  }
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
}

TEST_F(Programa, WindowsAntigoRecusaSemDespachar) {
  falsa.sistema.v = {VersaoSO::Familia::windows, 6, 3, 9600};
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha"}), 0);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_NE(falsa.caixa.mostradas[0].second.find("Windows 6.3,"), std::string::npos);
  EXPECT_NE(log().find(" início: RadiruZizo Access 1.8.8 | Windows 6.3 build 9600 | admin=true | args=1 | "),
            std::string::npos);
}

}  // namespace
}  // namespace quorva
