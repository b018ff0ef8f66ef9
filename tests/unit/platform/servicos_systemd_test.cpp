// The service table, service actions and power requests over D-Bus: against a private bus with
// stand-ins of systemd and logind answering a Debian 12 machine's units, and read-only against the
// machine's own systemd where one runs.
#include "platform/linux/systemd/servicos_systemd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/linux/systemd/desligamento_logind.h"
#include "support/dbus/barramento_teste.h"
#include "support/dbus/systemd_falso.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::SystemdFalso;

// The units and unit files of a Debian 12 server with ssh, cron and nginx, in the manager's shape.
constexpr const char* kDebian12 = R"({
  "units": [
    ["apt-daily.service", "Daily apt download activities", "loaded", "inactive", "dead", 0],
    ["cron.service", "Regular background program processing daemon", "loaded", "active", "running", 0],
    ["dbus.service", "D-Bus System Message Bus", "loaded", "active", "running", 0],
    ["getty@tty1.service", "Getty on tty1", "loaded", "active", "running", 0],
    ["nginx.service", "A high performance web server and a reverse proxy server", "loaded", "failed", "failed", 1],
    ["plymouth-start.service", "plymouth-start.service", "not-found", "inactive", "dead", 0],
    ["ssh.service", "OpenBSD Secure Shell server", "loaded", "active", "running", 0],
    ["systemd-journald.service", "Journal Service", "loaded", "active", "running", 0]
  ],
  "files": [
    ["/lib/systemd/system/apt-daily.service", "static"],
    ["/lib/systemd/system/cron.service", "enabled"],
    ["/lib/systemd/system/dbus.service", "static"],
    ["/lib/systemd/system/getty@.service", "enabled"],
    ["/lib/systemd/system/nginx.service", "enabled"],
    ["/lib/systemd/system/rsync.service", "disabled"],
    ["/lib/systemd/system/ssh.service", "enabled"],
    ["/lib/systemd/system/systemd-journald.service", "static"]
  ]
})";

// One test bus is shared by the whole suite: it is created before the first test and deleted after
// the last. The pointer is only held so the bus outlives every test.
class ServicosSystemd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { barramento_ = new teste::BarramentoTeste(); }
  static void TearDownTestSuite() {
    delete barramento_;
    barramento_ = nullptr;
  }
  // A new instance is built for each test from kDebian12, so results set with definirResultado in
  // one test do not carry into the next.
  SystemdFalso systemd{teste::DadosSystemd::deJson(nlohmann::json::parse(kDebian12))};

 private:
  static teste::BarramentoTeste* barramento_;
};

teste::BarramentoTeste* ServicosSystemd::barramento_ = nullptr;

// Builds the expected row for one service, with the five columns the table fills, each as text.
LinhaTabela servico(const char* n, const char* d, const char* st, const char* sm, const char* ec) {
  return {{"Name", n}, {"DisplayName", d}, {"State", st}, {"StartMode", sm}, {"ExitCode", ec}};
}

TEST_F(ServicosSystemd, TabelaDasUnidadesEArquivos) {
  auto linhas = linhasDosServicos();
  ASSERT_TRUE(linhas) << linhas;
  // Units and unit files are joined by name with ".service" removed, in name order. rsync has a
  // file but no loaded unit, so its DisplayName is empty and its State is inactive. plymouth-start
  // has a unit but no file, so its StartMode is empty. getty@tty1 takes "enabled" from the
  // template file getty@.service. State is the unit's active state, so nginx shows "failed", and
  // ExitCode is the unit's last field.
  const std::vector<LinhaTabela> esperado{
      servico("apt-daily", "Daily apt download activities", "inactive", "static", "0"),
      servico("cron", "Regular background program processing daemon", "active", "enabled", "0"),
      servico("dbus", "D-Bus System Message Bus", "active", "static", "0"),
      servico("getty@tty1", "Getty on tty1", "active", "enabled", "0"),
      servico("nginx", "A high performance web server and a reverse proxy server", "failed", "enabled", "1"),
      servico("plymouth-start", "plymouth-start.service", "inactive", "", "0"),
      servico("rsync", "", "inactive", "disabled", "0"),
      servico("ssh", "OpenBSD Secure Shell server", "active", "enabled", "0"),
      servico("systemd-journald", "Journal Service", "active", "static", "0"),
  };
  EXPECT_EQ(*linhas, esperado);
  const auto chamadas = systemd.chamadas();
  // The whole table comes from exactly two manager calls, both filtered to *.service with an empty
  // state filter.
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0], "ListUnitsByPatterns [] [*.service]");
  EXPECT_EQ(chamadas[1], "ListUnitFilesByPatterns [] [*.service]");
}

TEST_F(ServicosSystemd, AcoesEsperamOFimDaTarefa) {
  systemd.definirResultado("nginx.service", "failed");
  systemd.definirResultado("cron.service", "");  // its job never ends
  EXPECT_EQ(acaoServicoSystemd("ssh", AcaoServico::iniciar), (RespostaAcao{true, ""}));
  EXPECT_EQ(acaoServicoSystemd("getty@tty1", AcaoServico::parar), (RespostaAcao{true, ""}));
  EXPECT_EQ(acaoServicoSystemd("nginx", AcaoServico::reiniciar), (RespostaAcao{false, "failed"}));
  // A name that already ends in .service is sent as given. rsync has only a unit file, so the
  // manager's "not loaded" text becomes the answer.
  EXPECT_EQ(acaoServicoSystemd("rsync.service", AcaoServico::parar), (RespostaAcao{false, "Unit rsync.service not loaded."}));
  // An unknown name still gets ".service" appended and is sent. The manager's refusal text is
  // returned as the answer.
  EXPECT_EQ(acaoServicoSystemd("nada", AcaoServico::iniciar), (RespostaAcao{false, "Unit nada.service not found."}));
  // cron's job never ends, so the call gives up after the given limit and answers with its timeout
  // text instead of blocking.
  EXPECT_EQ(acaoServicoSystemd("cron", AcaoServico::reiniciar, 300ms), (RespostaAcao{false, "o systemd não concluiu em 1 s"}));
  std::vector<std::string> tarefas;
  // Subscribe calls are filtered out so that only the job requests are compared. Every action
  // sends exactly one, with mode replace, including the ones that fail.
  for (const auto& c : systemd.chamadas()) {
    if (c != "Subscribe") tarefas.push_back(c);
  }
  EXPECT_EQ(tarefas, (std::vector<std::string>{"StartUnit ssh.service replace", "StopUnit getty@tty1.service replace",
                                               "RestartUnit nginx.service replace", "StopUnit rsync.service replace",
                                               "StartUnit nada.service replace", "RestartUnit cron.service replace"}));
}

TEST_F(ServicosSystemd, DesligamentoComAvisoEmOitoSegundos) {
  for (const auto tipo : {Desligamento::desligar, Desligamento::reiniciar}) {
    // The schedule must fall eight seconds after the call. Taking the clock before and after the
    // call bounds that time without a fixed clock.
    const auto antes = std::chrono::system_clock::now();
    EXPECT_EQ(agendarDesligamento(tipo, "RadiruZizo: desligando a pedido do suporte"), Erro{});
    const auto depois = std::chrono::system_clock::now();
    const auto chamadas = systemd.chamadas();
    ASSERT_GE(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[chamadas.size() - 2], "SetWallMessage RadiruZizo: desligando a pedido do suporte 1");
    const std::string prefixo = tipo == Desligamento::desligar ? "ScheduleShutdown poweroff " : "ScheduleShutdown reboot ";
    const std::string& agendado = chamadas.back();
    ASSERT_TRUE(agendado.starts_with(prefixo)) << agendado;
    // The schedule time is microseconds since the epoch. For example, a call at 1000.25 s must
    // schedule 1008250000, which lies between emUs(antes) and emUs(depois).
    const auto us = std::stoull(agendado.substr(prefixo.size()));
    auto emUs = [](auto t) {
      return static_cast<unsigned long long>(
          std::chrono::duration_cast<std::chrono::microseconds>((t + 8s).time_since_epoch()).count());
    };
    EXPECT_GE(us, emUs(antes));
    EXPECT_LE(us, emUs(depois));
  }
  // Once recusarDesligamento is set, the manager's refusal comes back with a "logind:" prefix.
  systemd.recusarDesligamento();
  EXPECT_EQ(agendarDesligamento(Desligamento::reiniciar, "x"), falhou("logind: Permission denied"));
}

// The system bus is pointed at a socket path that does not exist, so every entry point fails to
// connect. The variable is removed before the assertions, so a failing ASSERT cannot leave it set
// for later tests. The table error carries "systemd:", the shutdown error carries "logind:", and
// the action answer carries no prefix.
TEST(ServicosSemBarramento, FalhasDizemAOrigem) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nao/existe/bus", 1);
  auto linhas = linhasDosServicos();
  const auto acao = acaoServicoSystemd("ssh", AcaoServico::iniciar);
  const Erro desligar = agendarDesligamento(Desligamento::reiniciar, "x");
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_FALSE(linhas);
  EXPECT_EQ(linhas.falha().texto, "systemd: não consegui conectar ao barramento do sistema: No such file or directory");
  EXPECT_EQ(acao, (RespostaAcao{false, "não consegui conectar ao barramento do sistema: No such file or directory"}));
  EXPECT_EQ(desligar, falhou("logind: não consegui conectar ao barramento do sistema: No such file or directory"));
}

// Runs only where /run/systemd/system exists. It only reads the host's table, and requires at
// least one active unit and every Name stripped of ".service".
TEST(ServicosDoSistema, TabelaDoSystemdReal) {
  if (!std::filesystem::exists("/run/systemd/system")) {
    GTEST_SKIP() << "systemd não roda nesta máquina (/run/systemd/system ausente)";
  }
  auto linhas = linhasDosServicos();
  ASSERT_TRUE(linhas) << linhas;
  EXPECT_TRUE(std::any_of(linhas->begin(), linhas->end(), [](const auto& l) { return l.at("State") == "active"; }));
  for (const auto& l : *linhas) EXPECT_FALSE(l.at("Name").ends_with(".service"));
}

}  // namespace
}  // namespace quorva
