#include "platform/windows_portavel/comandos_windows.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

using V = std::vector<std::string>;

TEST(ComandosWindows, Icacls) {
  EXPECT_EQ(comandoIcaclsSegredo(R"(C:\Program Files\RadiruZizoAccess\config.json)"),
            (V{"icacls", R"(C:\Program Files\RadiruZizoAccess\config.json)", "/inheritance:r", "/grant:r",
               "*S-1-5-32-544:F", "/grant:r", "*S-1-5-18:F"}));
  EXPECT_EQ(comandoIcaclsPastaDados(R"(C:\ProgramData\RadiruZizoAccess)"),
            (V{"icacls", R"(C:\ProgramData\RadiruZizoAccess)", "/grant", "*S-1-5-32-545:(OI)(CI)RX", "/grant",
               "*S-1-5-32-545:(WD,AD)", "/grant", "*S-1-3-0:(OI)(CI)(IO)F"}));
  EXPECT_EQ(comandoIcaclsPastaPrivada(R"(C:\Users\Public\RadiruZizoAccess-Area\saida)"),
            (V{"icacls", R"(C:\Users\Public\RadiruZizoAccess-Area\saida)", "/inheritance:r", "/grant:r",
               "*S-1-5-32-544:(OI)(CI)F", "/grant:r", "*S-1-5-18:(OI)(CI)F"}));
}

TEST(ComandosWindows, Sc) {
  EXPECT_EQ(comandoScParar(), (V{"sc", "stop", "RadiruZizoAccess"}));
  EXPECT_EQ(comandoScIniciar(), (V{"sc", "start", "RadiruZizoAccess"}));
}

TEST(ComandosWindows, FerramentasDoSistema) {
  EXPECT_EQ(comandoTaskkill(4321), (V{"taskkill", "/PID", "4321", "/F"}));
  EXPECT_EQ(comandoAcaoServico(AcaoServico::reiniciar, "wuauserv"),
            (V{"powershell", "-NoProfile", "-NonInteractive", "-Command",
               "Restart-Service -Force -Name 'wuauserv' -ErrorAction Stop"}));
  EXPECT_EQ(comandoAcaoServico(AcaoServico::iniciar, "a$b@c")[4], "Start-Service -Name 'a$b@c' -ErrorAction Stop");
  EXPECT_EQ(comandoAcaoServico(AcaoServico::parar, "x")[4], "Stop-Service -Force -Name 'x' -ErrorAction Stop");
  EXPECT_EQ(comandoShutdown(Desligamento::desligar, "RadiruZizo: desligando a pedido do suporte"),
            (V{"shutdown", "/s", "/t", "8", "/c", "RadiruZizo: desligando a pedido do suporte"}));
  EXPECT_EQ(comandoShutdown(Desligamento::reiniciar, "c")[1], "/r");
  EXPECT_EQ(comandoConsoleAdmin(ConsoleAdmin::cmd, "RadiruZizo - CMD (administrador)"),
            (V{"cmd", "/c", "start", "RadiruZizo - CMD (administrador)", "cmd.exe"}));
  EXPECT_EQ(comandoConsoleAdmin(ConsoleAdmin::powershell, "T"), (V{"cmd", "/c", "start", "T", "powershell.exe", "-NoLogo"}));
  EXPECT_EQ(comandoFerramentaSistema(FerramentaSistema::dispositivos), (V{"cmd", "/c", "start", "", "devmgmt.msc"}));
  EXPECT_EQ(comandoFerramentaSistema(FerramentaSistema::tarefas)[4], "taskmgr.exe");
  EXPECT_EQ(comandoFerramentaSistema(FerramentaSistema::servicos)[4], "services.msc");
}

TEST(ComandosWindows, TabelasPeloPowerShell) {
  EXPECT_EQ(comandoPsCSV("Get-Process"),
            (V{"powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
               "[Console]::OutputEncoding=[Text.Encoding]::UTF8;Get-Process"}));
  EXPECT_EQ(comandoTabelaPowerShell(TabelaSistema::processos),
            "Get-Process | Select-Object Id,ProcessName,CPU,WorkingSet64,Responding | ConvertTo-Csv -NoTypeInformation");
  EXPECT_EQ(comandoTabelaPowerShell(TabelaSistema::servicos),
            "Get-WmiObject Win32_Service | Select-Object Name,DisplayName,State,StartMode,ExitCode | "
            "ConvertTo-Csv -NoTypeInformation");
  EXPECT_EQ(comandoTabelaPowerShell(TabelaSistema::dispositivos),
            "Get-WmiObject Win32_PnPEntity | Select-Object Name,PNPClass,Manufacturer,Status,ConfigManagerErrorCode | "
            "ConvertTo-Csv -NoTypeInformation");
}

struct CasoRunas {
  V argumentos;
  std::string parametros;
};

class ParametrosRunas : public ::testing::TestWithParam<CasoRunas> {};

TEST_P(ParametrosRunas, CadaArgumentoEntreAspas) { EXPECT_EQ(parametrosRunas(GetParam().argumentos), GetParam().parametros); }

INSTANTIATE_TEST_SUITE_P(
    ComandosWindows, ParametrosRunas,
    ::testing::Values(CasoRunas{{}, ""}, CasoRunas{{"ftp"}, R"("ftp")"},
                      CasoRunas{{"senha", "nova senha"}, R"("senha" "nova senha")"},
                      CasoRunas{{"--senha", ""}, R"("--senha" "")"},
                      CasoRunas{{R"(C:\pasta\)"}, R"("C:\pasta\\")"},
                      CasoRunas{{R"(a"b)"}, R"("a\"b")"},
                      CasoRunas{{R"(a\"b)"}, R"("a\\\"b")"},
                      CasoRunas{{R"(\\servidor\x y)"}, R"("\\servidor\x y")"},
                      CasoRunas{{"senha", R"(x" --silencioso ")"}, R"("senha" "x\" --silencioso \"")"}));

}  // namespace
}  // namespace quorva
