// The system-tool requests' replies, on scripted facilities.
#include "systools/respostas.h"

#include <gtest/gtest.h>

#include "support/captura_log.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Processes yields its row: the missing CPU and WorkingSet64 give 0, and the missing Responding
// gives ok true. A Falha from the source becomes an "er" reply carrying its text. A table the fake
// has nothing for gives an empty items list. "r" always echoes the request number.
TEST(Respostas, TabelaComItensOuErroDaOrigem) {
  teste::FerramentasFalsas f;
  f.tabelas.emplace(TabelaSistema::processos, std::vector<LinhaTabela>{{{"Id", "7"}, {"ProcessName", "a"}}});
  f.tabelas.emplace(TabelaSistema::servicos, Falha{"systemd: não consegui conectar ao barramento do sistema"});
  EXPECT_EQ(responderTabela(f, TabelaSistema::processos, "ps", 3),
            json::parse(R"({"t":"ps","r":3,"items":[{"pid":7,"n":"a","cpu":0.0,"mem":0,"ok":true}]})"));
  EXPECT_EQ(responderTabela(f, TabelaSistema::servicos, "svc", 4),
            json::parse(R"({"t":"er","r":4,"e":"systemd: não consegui conectar ao barramento do sistema"})"));
  EXPECT_EQ(responderTabela(f, TabelaSistema::dispositivos, "dev", 5), json::parse(R"({"t":"dev","r":5,"items":[]})"));
}

// The pid reaches the facility unchanged. ok and msg are copied from the facility's answer.
TEST(Respostas, KillLevaOPidEDevolveOResultado) {
  teste::FerramentasFalsas f;
  f.resposta = {false, "kill: (99) - No such process"};
  EXPECT_EQ(responderKill(f, 8, 99), json::parse(R"({"t":"ka","r":8,"ok":false,"msg":"kill: (99) - No such process"})"));
  EXPECT_EQ(f.chamadas, std::vector<std::string>{"kill 99"});
}

// Each of these names, whether empty, quoted, spaced, 81 characters long, with ; or /, or
// non-ASCII, is turned down with "nome inválido". The facility is never called for any of them.
TEST(Respostas, SvcactNomeInvalidoNaoChegaANada) {
  for (const std::string& nome : std::vector<std::string>{"", "a'b", "a\"b", "a b", std::string(81, 'a'), "a;b", "a/b", "ação"}) {
    teste::FerramentasFalsas f;
    const auto r = responderSvcact(f, 2, nome, "start");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"t", "sa"}, {"r", 2}, {"n", nome}, {"a", "start"}, {"ok", false}, {"msg", "nome inválido"}}));
    EXPECT_TRUE(f.chamadas.empty()) << nome;
  }
}

// Names may hold @ _ . - $ and be up to 80 characters long. start, stop and restart reach the
// facility as 0, 1 and 2.
TEST(Respostas, SvcactAcoesDaTabela) {
  teste::FerramentasFalsas f;
  f.resposta = {false, "failed"};
  const std::string nome80 = std::string(76, 'x') + "_.-$";
  EXPECT_EQ(*responderSvcact(f, 1, "getty@tty1", "start"),
            json::parse(R"({"t":"sa","r":1,"n":"getty@tty1","a":"start","ok":false,"msg":"failed"})"));
  EXPECT_TRUE(responderSvcact(f, 2, nome80, "stop"));
  EXPECT_TRUE(responderSvcact(f, 3, "wuauserv", "restart"));
  // Outside the table: no reply, nothing done.
  EXPECT_FALSE(responderSvcact(f, 4, "wuauserv", "pause"));
  EXPECT_FALSE(responderSvcact(f, 5, "wuauserv", ""));
  EXPECT_EQ(f.chamadas, (std::vector<std::string>{"svc getty@tty1 0", "svc " + nome80 + " 1", "svc wuauserv 2"}));
}

// Only the exact text "shutdown" calls power with 0 and answers ok true. "Shutdown" and the empty
// string both call power with 1, the restart message, and answer ok false. The reply echoes "a"
// exactly as received.
TEST(Respostas, PowerDesligaSoComShutdownEEcoaA) {
  teste::FerramentasFalsas f;
  EXPECT_EQ(responderPower(f, 1, "shutdown"), json::parse(R"({"t":"pw","r":1,"a":"shutdown","ok":true})"));
  f.desligou = false;
  EXPECT_EQ(responderPower(f, 2, "Shutdown"), json::parse(R"({"t":"pw","r":2,"a":"Shutdown","ok":false})"));
  EXPECT_EQ(responderPower(f, 3, ""), json::parse(R"({"t":"pw","r":3,"a":"","ok":false})"));
  EXPECT_EQ(f.chamadas, (std::vector<std::string>{"power 0 RadiruZizo: desligando a pedido do suporte",
                                                  "power 1 RadiruZizo: reiniciando a pedido do suporte",
                                                  "power 1 RadiruZizo: reiniciando a pedido do suporte"}));
}

// Every action answers ok true, even unknown ones and one that failed to open. cmd and powershell
// open consoles 0 and 1 with administrator titles and log the opening. devmgmt, taskmgr and
// services open tools 0 to 2. winr, outra and "" call nothing.
TEST(Respostas, RunAbreConsoleOuFerramentaESempreOk) {
  teste::CapturaLog log;
  teste::FerramentasFalsas f;
  FerramentasAbertas abertos;
  for (const char* a : {"cmd", "powershell", "devmgmt", "taskmgr", "services", "winr", "outra", ""}) {
    EXPECT_EQ(responderRun(f, 6, a, abertos), json::parse(R"({"t":"ra","r":6,"ok":true})")) << a;
  }
  EXPECT_EQ(f.chamadas, (std::vector<std::string>{"console 0 RadiruZizo - CMD (administrador)",
                                                  "console 1 RadiruZizo - PowerShell (administrador)",
                                                  "ferramenta 0", "ferramenta 1", "ferramenta 2"}));
  EXPECT_TRUE(log.esperarTexto("ferramenta aberta a pedido do técnico: cmd (conta do agente)", 0ms));
  EXPECT_TRUE(log.esperarTexto("ferramenta aberta a pedido do técnico: powershell (conta do agente)", 0ms));

  // A failed opening is only logged with its reason. The reply stays ok.
  f.falhaAbrir = falhou("nenhuma sessão gráfica ativa");
  EXPECT_EQ(responderRun(f, 7, "cmd", abertos), json::parse(R"({"t":"ra","r":7,"ok":true})"));
  EXPECT_TRUE(log.esperarTexto("ferramenta cmd não abriu: nenhuma sessão gráfica ativa", 0ms));
}

// What a run request opened is kept by the asking session until it closes; what opens after that
// (a request still under way when its session closed) ends at once.
TEST(Respostas, RunEntregaOQueAbriuASessaoQuePediu) {
  // A session's record of what its run requests opened, handed to each responderRun.
  teste::FerramentasFalsas f;
  FerramentasAbertas abertos;
  // cmd opens console 0 and taskmgr opens tool 1. winr leaves no call.
  for (const char* a : {"cmd", "taskmgr", "winr"}) responderRun(f, 1, a, abertos);
  // Copies the call list under the fake's mutex so the read does not race with anything the fake
  // records while it holds that lock.
  const auto chamadas = [&f] {
    std::lock_guard lk(f.mu);
    return f.chamadas;
  };
  EXPECT_EQ(chamadas(), (std::vector<std::string>{"console 0 RadiruZizo - CMD (administrador)", "ferramenta 1"}));

  // Closing ends each item opened so far, in the order they were opened.
  abertos.fechar();
  EXPECT_EQ(chamadas(), (std::vector<std::string>{"console 0 RadiruZizo - CMD (administrador)", "ferramenta 1",
                                                  "fim console 0 RadiruZizo - CMD (administrador)",
                                                  "fim ferramenta 1"}));
  // Once closed, services still opens tool 2, but it is ended straight away, so its "fim" is the
  // last call.
  responderRun(f, 2, "services", abertos);
  EXPECT_EQ(chamadas().back(), "fim ferramenta 2");
  // A console that did not open leaves nothing to end.
  f.falhaAbrir = falhou("nenhuma sessão gráfica ativa");
  // The failed powershell attempt adds only its own call. With nothing opened, there is no "fim"
  // to follow.
  const std::size_t antes = chamadas().size();
  responderRun(f, 3, "powershell", abertos);
  EXPECT_EQ(chamadas().size(), antes + 1);
}

}  // namespace
}  // namespace quorva
