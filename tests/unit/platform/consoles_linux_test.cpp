// The terminals a run request opens on Linux and the display they are given.
#include "platform/linux/posix/consoles_linux.h"

#include <X11/Xauth.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using V = std::vector<std::string>;

TEST(ConsolesLinux, TerminaisDeCadaPedido) {
  EXPECT_EQ(comandoConsoleLinux(ConsoleAdmin::cmd, "RadiruZizo - CMD (administrador)", true),
            (V{"xterm", "-T", "RadiruZizo - CMD (administrador)", "-e", "bash"}));
  EXPECT_EQ(comandoConsoleLinux(ConsoleAdmin::powershell, "T", true), (V{"xterm", "-T", "T", "-e", "pwsh", "-NoLogo"}));
  EXPECT_EQ(comandoConsoleLinux(ConsoleAdmin::powershell, "T", false), (V{"xterm", "-T", "T", "-e", "bash", "-l"}));
  EXPECT_EQ(comandoFerramentaLinux(FerramentaSistema::tarefas), (V{"xterm", "-e", "top"}));
  EXPECT_EQ(comandoFerramentaLinux(FerramentaSistema::servicos),
            (V{"xterm", "-e", "systemctl", "list-units", "--type=service", "--all"}));
  EXPECT_EQ(comandoFerramentaLinux(FerramentaSistema::dispositivos),
            (V{"xterm", "-hold", "-e", "udevadm", "info", "--export-db"}));
}

void gravarCookie(const std::filesystem::path& arquivo, const std::string& numero) {
  FILE* f = std::fopen(arquivo.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  char nome[] = "MIT-MAGIC-COOKIE-1";
  char dados[] = "0123456789abcdef";
  std::string num = numero;
  Xauth e{};
  e.family = FamilyWild;
  e.number = num.data();
  e.number_length = static_cast<unsigned short>(num.size());
  e.name = nome;
  e.name_length = sizeof nome - 1;
  e.data = dados;
  e.data_length = sizeof dados - 1;
  EXPECT_EQ(XauWriteAuth(f, &e), 1);
  std::fclose(f);
}

TEST(ConsolesLinux, AmbienteDoDisplayDaSessaoOuONosso) {
  teste::PastaTemporaria casa;
  teste::SistemaFalso sistema;
  sistema.env = {{"DISPLAY", ":9"}, {"XAUTHORITY", "/root/.Xauthority"}, {"SEGREDO", "x"}};

  OrigemSessaoX11 origem;
  origem.raizProc = (casa / "proc").string();  // no X server found there
  origem.sessao = [&] { return std::optional<SessaoGrafica>(SessaoGrafica{":3", ::getuid(), casa.caminho().string()}); };
  // The user's file without the display's cookie: only DISPLAY.
  gravarCookie(casa / ".Xauthority", "7");
  EXPECT_EQ(*ambienteDoDisplay(origem, sistema), (V{"DISPLAY=:3"}));
  gravarCookie(casa / ".Xauthority", "3");
  EXPECT_EQ(*ambienteDoDisplay(origem, sistema), (V{"DISPLAY=:3", "XAUTHORITY=" + (casa / ".Xauthority").string()}));

  // No session: ours, and nothing else of ours.
  origem.sessao = [] { return std::optional<SessaoGrafica>(); };
  EXPECT_EQ(*ambienteDoDisplay(origem, sistema), (V{"DISPLAY=:9", "XAUTHORITY=/root/.Xauthority"}));
  sistema.env.clear();
  auto sem = ambienteDoDisplay(origem, sistema);
  ASSERT_FALSE(sem);
  EXPECT_EQ(sem.falha().texto, "nenhuma sessão gráfica ativa");
}

TEST(ConsolesLinux, ProgramaAusenteNaoAbre) {
  teste::SistemaFalso sistema;
  sistema.env = {{"DISPLAY", ":9"}};
  const OrigemSessaoX11 origem = OrigemSessaoX11::soDisplay(":9");
  const auto aberto = abrirNoDisplay({"xterm", "-e", "programa-que-nao-existe"}, origem, sistema);
  ASSERT_FALSE(aberto);
  EXPECT_EQ(aberto.falha(), Falha{"não consegui executar programa-que-nao-existe: No such file or directory"});
}

}  // namespace
}  // namespace quorva
