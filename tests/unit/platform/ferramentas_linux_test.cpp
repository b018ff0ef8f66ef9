// systemctl and pkexec as the Linux backend runs them, with a scripted process runner.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/posix/elevacao_linux.h"
#include "platform/linux/systemd/servico_linux.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// Process runner that records each request and hands back one fixed response; the other two entry
// points fail the test if they are called.
struct ProcessosRoteirizados : Processos {
  std::vector<PedidoProcesso> pedidos;
  // The default response is exit code 0, empty output and no timeout, which the backends treat as
  // success.
  Resultado<SaidaProcesso> resposta{SaidaProcesso{0, "", false}};
  Resultado<SaidaProcesso> executar(const PedidoProcesso& p) override {
    pedidos.push_back(p);
    return resposta;
  }
  Resultado<SaidaProcesso> executarComoUsuario(const PedidoProcesso&) override {
    ADD_FAILURE() << "processo como usuário inesperado";
    return Falha{"inesperado"};
  }
  // The tools run here are all short-lived.
  Resultado<std::unique_ptr<Filho>> iniciar(const PedidoFilho&) override {
    ADD_FAILURE() << "processo filho duradouro inesperado";
    return Falha{"inesperado"};
  }
};

// Stop and then start are each one systemctl call on the service unit, with a 60 s limit and no
// stdin.
TEST(ServicoLinux, ParaEIniciaAUnidadeComLimite) {
  ProcessosRoteirizados processos;
  ServicoLinux servico(processos);
  EXPECT_EQ(servico.parar(), Erro{});
  EXPECT_EQ(servico.iniciar(), Erro{});
  ASSERT_EQ(processos.pedidos.size(), 2u);
  EXPECT_EQ(processos.pedidos[0].argv, (std::vector<std::string>{"systemctl", "stop", "radiruzizoaccess.service"}));
  EXPECT_EQ(processos.pedidos[1].argv, (std::vector<std::string>{"systemctl", "start", "radiruzizoaccess.service"}));
  EXPECT_EQ(processos.pedidos[0].limite, 60s);
  EXPECT_FALSE(processos.pedidos[0].entrada.has_value());
}

TEST(ServicoLinux, FalhasTrazemASaidaDaFerramenta) {
  struct Caso {
    Resultado<SaidaProcesso> resposta;
    Erro esperado;
  };
  // Exit code 5 appends the tool output with its trailing newline removed; whitespace-only output
  // adds nothing after the code; the timeout flag (137, true) gives the 60 s message; a runner
  // failure passes through unchanged.
  const Caso casos[] = {
      {SaidaProcesso{5, "Failed to stop radiruzizoaccess.service: Unit not loaded.\n", false},
       falhou("systemctl stop radiruzizoaccess.service terminou com código 5: "
              "Failed to stop radiruzizoaccess.service: Unit not loaded.")},
      {SaidaProcesso{1, "  \n", false}, falhou("systemctl stop radiruzizoaccess.service terminou com código 1")},
      {SaidaProcesso{137, "", true}, falhou("systemctl stop radiruzizoaccess.service não terminou em 60 s")},
      {Falha{"não consegui executar systemctl: No such file or directory"},
       falhou("não consegui executar systemctl: No such file or directory")},
  };
  for (const auto& c : casos) {
    // Fresh fakes for each case, so recorded requests and responses never carry over between
    // cases.
    ProcessosRoteirizados processos;
    processos.resposta = c.resposta;
    ServicoLinux servico(processos);
    EXPECT_EQ(servico.parar(), c.esperado);
  }
}

// Relaunching runs pkexec on the agent's own executable path with the arguments unchanged (spaces
// and quotes included), no time limit (0 ms), and any stdin text forwarded as is.
TEST(ElevacaoLinux, PkexecComOMesmoProgramaArgumentosEEntradaSemLimite) {
  teste::SistemaFalso sistema;
  sistema.exe = "/opt/RadiruZizoAccess/quorva-agent";
  // SEGREDO is in the fake environment to show that variables other than the display pair are not
  // forwarded.
  sistema.env = {{"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/xauth"}, {"SEGREDO", "nao-passa"}};
  ProcessosRoteirizados processos;
  ElevacaoLinux elevacao(sistema, processos);
  EXPECT_EQ(elevacao.relancarComoAdmin({"senha", "a b \"c\""}, std::nullopt), Erro{});
  EXPECT_EQ(elevacao.relancarComoAdmin({"senha", "-"}, "segredo\n"), Erro{});
  ASSERT_EQ(processos.pedidos.size(), 2u);
  EXPECT_EQ(processos.pedidos[0].argv,
            (std::vector<std::string>{"pkexec", "/opt/RadiruZizoAccess/quorva-agent", "senha", "a b \"c\""}));
  EXPECT_EQ(processos.pedidos[0].limite, 0ms);
  EXPECT_EQ(processos.pedidos[0].entrada, std::nullopt);
  EXPECT_EQ(processos.pedidos[1].argv,
            (std::vector<std::string>{"pkexec", "/opt/RadiruZizoAccess/quorva-agent", "senha", "-"}));
  EXPECT_EQ(processos.pedidos[1].entrada, "segredo\n");
  // The display, for a polkit action that allows one; nothing else of ours.
  EXPECT_EQ(processos.pedidos[0].ambiente, (std::vector<std::string>{"DISPLAY=:0", "XAUTHORITY=/run/user/1000/xauth"}));
}

TEST(ElevacaoLinux, RecusaSemAgenteEPkexecAusente) {
  struct Caso {
    Resultado<SaidaProcesso> resposta;
    Erro esperado;
  };
  // Exit codes 126 and 127 each map to their own message with the pkexec output trimmed; a launch
  // failure is wrapped in parentheses; any other code, such as 2, counts as success.
  const Caso casos[] = {
      {SaidaProcesso{126, "Error executing command as another user: Not authorized\n", false},
       falhou("autorização negada ou cancelada no pkexec: Error executing command as another user: Not authorized")},
      {SaidaProcesso{127, "Error executing command as another user: No authentication agent found.\n", false},
       falhou("pkexec não encontrou um agente de autenticação ou não conseguiu iniciar o programa: "
              "Error executing command as another user: No authentication agent found.")},
      {Falha{"não consegui executar pkexec: No such file or directory"},
       falhou("pkexec não está disponível (não consegui executar pkexec: No such file or directory)")},
      {SaidaProcesso{2, "", false}, Erro{}},  // the copy's own outcome is its business
  };
  for (const auto& c : casos) {
    teste::SistemaFalso sistema;
    ProcessosRoteirizados processos;
    processos.resposta = c.resposta;
    ElevacaoLinux elevacao(sistema, processos);
    EXPECT_EQ(elevacao.relancarComoAdmin({"ftp"}, std::nullopt), c.esperado);
  }
}

}  // namespace
}  // namespace quorva
