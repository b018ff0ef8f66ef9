/*
 * Drives executarPrograma in-process against a PlataformaFalsa rooted in a temporary folder, using
 * the role table from tabelaPapeis, and checks what each command line leads to. The evidence is
 * the message boxes the fake caixa records, elevation requests, child processes, standard output
 * and error, the config file on disk and the installer log. One test swaps the fake elevation for
 * the real ElevacaoLinux so that the relaunch reaches the fake process runner as a pkexec command
 * line. Each test gets a fresh folder and platform from the fixture.
 */
#include "core/programa.h"

#include "papeis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "core/config.h"
#include "core/log_instalador.h"
#include "core/senha.h"
#include "platform/linux/posix/elevacao_linux.h"
#include "support/area_transferencia_falsa.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/vazamento.h"

namespace quorva {
namespace {

class Programa : public ::testing::Test {
 protected:
  // Reads the first of the installer log paths derived from the fake system; it throws if that
  // file was never written.
  std::string log() { return teste::lerArquivo(caminhosLogInstalador(falsa.sistema)[0]); }

  teste::PastaTemporaria pasta;
  // Declared after pasta so the folder exists before the fake platform is built inside it.
  teste::PlataformaFalsa falsa{pasta.caminho()};
};

TEST_F(Programa, SenhaSozinhaMostraSoOUso) {
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha"}), 0);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].first, "RadiruZizo Access");
  EXPECT_EQ(falsa.caixa.mostradas[0].second, "Uso: quorva-agent.exe senha NOVASENHA");
  EXPECT_TRUE(falsa.elevacao.pedidos.empty());
  // The default fake system is an administrator, so no elevation is asked and the start line
  // records admin=true.
  EXPECT_NE(log().find(" início: RadiruZizo Access 1.8.8 | Linux 6.1 build 0 | admin=true | args=1 | "
                       "exe=quorva-agent.exe\n"),
            std::string::npos)
      << log();
}

TEST_F(Programa, SenhaComNovaSenhaVaiParaSetPassword) {
  falsa.sistema.admin = false;  // setPassword then relaunches elevated, arguments after the password dropped
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha", "Nova-Senha1", "x"}), 0);
  EXPECT_EQ(falsa.elevacao.pedidos, (std::vector<teste::ElevacaoFalsa::Pedido>{{{"senha", "-"}, "Nova-Senha1\n"}}));
}

// Any user can read a process's arguments: the elevated copy gets the new password on its standard
// input, through the real pkexec relaunch.
TEST_F(Programa, SenhaSemElevacaoVaiPelaEntradaPadraoDoPkexec) {
  falsa.sistema.admin = false;
  // The real Linux elevation, built over the fake system and process runner, so its relaunch is
  // recorded in falsa.processos instead of running.
  ElevacaoLinux pkexec(falsa.sistema, falsa.processos);
  // Same fake parts as falsa.plataforma except the elevation slot, which takes pkexec.
  Plataforma comPkexec{falsa.sistema, falsa.processos, falsa.protecao, falsa.servico, pkexec,
                       falsa.caixa,   falsa.pastaCompartilhada, falsa.carga, falsa.telas, falsa.parada, falsa.mesa, falsa.disco,
                       falsa.ferramentas, falsa.ui};
  const std::string senha = "Segredo-Novo-77";
  EXPECT_EQ(executarPrograma(comPkexec, tabelaPapeis(), {"quorva-agent", "senha", senha}), 0);
  // Only the relaunch may start a process; a second call would mean the password went some other
  // way.
  ASSERT_EQ(falsa.processos.chamadas.size(), 1u);
  const PedidoProcesso& pedido = falsa.processos.chamadas[0];
  EXPECT_EQ(pedido.argv, (std::vector<std::string>{"pkexec", falsa.sistema.exe.string(), "senha", "-"}));
  // Each argument is checked for any piece of the password, not only an exact match.
  for (const auto& argumento : pedido.argv) EXPECT_EQ(teste::trechoVazado(argumento, senha), std::nullopt) << argumento;
  EXPECT_EQ(pedido.entrada, senha + "\n");
  EXPECT_EQ(teste::trechoVazado(log(), senha), std::nullopt) << log();
}

// The elevated copy's side: "senha -" reads the new password from standard input and sets it.
TEST_F(Programa, SenhaDaEntradaPadraoTrocaASenha) {
  const auto programa = falsa.sistema.exe.parent_path();
  const Config config{"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1", ""};
  // A stored config is needed because the elevated side rewrites its PW field, keeping ID for the
  // hash.
  ASSERT_EQ(gravarConfig(programa, config, falsa.protecao), Erro{});
  std::istringstream entrada("Segredo-Novo-77\n");
  // Standard input now reads the string stream; the previous buffer is put back right after the
  // call, before any ASSERT can leave the test with std::cin pointing at a destroyed stream.
  std::streambuf* const anterior = std::cin.rdbuf(entrada.rdbuf());
  const int codigo = executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent", "senha", "-"});
  std::cin.rdbuf(anterior);
  EXPECT_EQ(codigo, 0);
  auto lida = loadConfig(programa);
  ASSERT_TRUE(lida.ok()) << lida;
  EXPECT_EQ(lida->PW, hashPW(config.ID, "Segredo-Novo-77"));
  EXPECT_EQ(falsa.caixa.mostradas,
            (std::vector<std::pair<std::string, std::string>>{{"RadiruZizo Access", "Senha de acesso alterada."}}));
  EXPECT_TRUE(falsa.elevacao.pedidos.empty());
}

TEST_F(Programa, SemArgumentoOuDesconhecidoVaiParaOInstalador) {
  // Role names are matched case-sensitively and whole: "RUN", "Senha" and "--senha" are unknown,
  // and an empty argv has no role at all; each of them falls back to the installer role.
  const std::vector<std::vector<std::string>> linhas = {
      {"quorva-agent.exe"}, {"quorva-agent.exe", "RUN"}, {"quorva-agent.exe", "--help"},
      {"quorva-agent.exe", "--senha", "abc"}, {"quorva-agent.exe", "Senha"}, {}};
  for (const auto& argv : linhas) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), argv), kSaidaPapelIndisponivel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorva-agent: a instalação não está disponível nesta versão do programa\n");
  }
  // The refusal goes to the installer log as well as to standard error.
  EXPECT_NE(log().find(" quorva-agent: a instalação não está disponível nesta versão do programa\n"),
            std::string::npos);
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
}

TEST_F(Programa, PapeisAindaAusentesDizemQueNaoEstaoDisponiveis) {
  // Each name is recognised as a role but not provided, so the message names the role instead of
  // the installer.
  for (const char* papel : {"service", "tray", "info", "ftp", "copiar", "atualizar",
                            "uninstall", "senha-janela"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", papel}), kSaidaPapelIndisponivel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorva-agent: a função \"" + std::string(papel) +
                                                            "\" não está disponível nesta versão do programa\n");
  }
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
}

TEST_F(Programa, CliplistImprimeALista) {
  auto area = std::make_shared<teste::EstadoAreaFalsa>();
  // Every clipboard the desktop side makes shares area with the test, so the list copied below is
  // what cliplist reads.
  falsa.mesa.fabricaArea = [area] { return std::make_unique<teste::AreaTransferenciaFalsa>(area); };
  area->copiarArquivos({"/home/ana/um.txt", "/home/ana/dois"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "cliplist"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "/home/ana/um.txt\n/home/ana/dois\n");
}

TEST_F(Programa, PoliticaConfereOArquivoDado) {
  const auto arquivo = falsa.sistema.exe.parent_path() / "rascunho.json";
  teste::escreverArquivo(arquivo, R"({"negar":["relativo"]})");
  std::filesystem::permissions(arquivo, std::filesystem::perms(0600));
  // An invalid policy gives exit code 1 and a single message carrying the validation error.
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "politica", arquivo.string()}), 1);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_EQ(falsa.caixa.mostradas[0].second,
            "A política NÃO é válida (o agente vai ignorá-la e usar só a proteção embutida):\n\n"
            "policy.json, negar: entrada inválida \"relativo\": caminho bloqueado pela política deste computador "
            "(caminho não absoluto)");
}

TEST_F(Programa, WindowsAntigoRecusaSemDespachar) {
  // An old Windows version: the program answers with one message naming it and returns 0 without
  // reaching the role, while the start line is still logged.
  falsa.sistema.v = {VersaoSO::Familia::windows, 6, 3, 9600};
  EXPECT_EQ(executarPrograma(falsa.plataforma, tabelaPapeis(), {"quorva-agent.exe", "senha"}), 0);
  ASSERT_EQ(falsa.caixa.mostradas.size(), 1u);
  EXPECT_NE(falsa.caixa.mostradas[0].second.find("Windows 6.3,"), std::string::npos);
  EXPECT_NE(log().find(" início: RadiruZizo Access 1.8.8 | Windows 6.3 build 9600 | admin=true | args=1 | "),
            std::string::npos);
}

}  // namespace
}  // namespace quorva
