/*
 * Checks how osName builds one line from a system description: a Windows version table, a Linux
 * distribution name with a fallback to the kernel version, and the build number and machine in
 * brackets, with x86_64 shown as amd64. Other tests take the distribution from an os-release file,
 * or describe the running machine.
 */
#include "session/nome_so.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/posix/os_release.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

// Builds a Windows description with no distribution and an empty machine, which the expected
// strings show as amd64.
DescricaoSO windows(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  return {.versao = {VersaoSO::Familia::windows, major, minor, build}, .distribuicao = {}, .maquina = {}};
}

TEST(OsName, TabelaDoWindows) {
  struct Caso {
    DescricaoSO d;
    const char* esperado;
  };
  // Neighbouring builds straddle each boundary: 26100 and up read 24H2 / Server 2025, 22000 to
  // 26099 Windows 11, 20348 to 21999 Server 2022, 17763 to 20347 Server 2019, lower 10.0 builds
  // Server 2016. Versions with no row, such as 6.0, 5.2 or 11.0, print as major.minor.
  const Caso casos[] = {
      {windows(10, 0, 22631), "Windows 11 (build 22631, amd64)"},
      {windows(10, 0, 20348), "Windows Server 2022 (build 20348, amd64)"},
      {windows(10, 0, 26100), "Windows 11 24H2 / Server 2025 (build 26100, amd64)"},
      {windows(10, 0, 27000), "Windows 11 24H2 / Server 2025 (build 27000, amd64)"},
      {windows(10, 0, 26099), "Windows 11 (build 26099, amd64)"},
      {windows(10, 0, 22000), "Windows 11 (build 22000, amd64)"},
      {windows(10, 0, 21999), "Windows Server 2022 (build 21999, amd64)"},
      {windows(10, 0, 20347), "Windows 10 / Server 2019 (build 20347, amd64)"},
      {windows(10, 0, 17763), "Windows 10 / Server 2019 (build 17763, amd64)"},
      {windows(10, 0, 17762), "Windows 10 / Server 2016 (build 17762, amd64)"},
      {windows(10, 0, 10240), "Windows 10 / Server 2016 (build 10240, amd64)"},
      {windows(6, 3, 9600), "Windows 8.1 / Server 2012 R2 (build 9600, amd64)"},
      {windows(6, 2, 9200), "Windows 8 / Server 2012 (build 9200, amd64)"},
      {windows(6, 1, 7601), "Windows 7 / Server 2008 R2 (build 7601, amd64)"},
      {windows(6, 0, 6002), "Windows 6.0 (build 6002, amd64)"},
      {windows(5, 2, 3790), "Windows 5.2 (build 3790, amd64)"},
      {windows(11, 0, 30000), "Windows 11.0 (build 30000, amd64)"},
  };
  for (const auto& c : casos) EXPECT_EQ(osName(c.d), c.esperado);
}

TEST(OsName, LinuxNaMesmaForma) {
  const VersaoSO v{VersaoSO::Familia::linux, 6, 1, 0};
  EXPECT_EQ(osName({v, "Debian GNU/Linux 12 (bookworm)", "x86_64"}), "Debian GNU/Linux 12 (bookworm) (build 0, amd64)");
  // An empty distribution falls back to "Linux major.minor" from the version.
  EXPECT_EQ(osName({v, "", "x86_64"}), "Linux 6.1 (build 0, amd64)");
  EXPECT_EQ(osName({{VersaoSO::Familia::linux, 5, 15, 167}, "Ubuntu 22.04.4 LTS", "aarch64"}),
            "Ubuntu 22.04.4 LTS (build 167, aarch64)");
}

TEST(OsName, LinuxComArquivoOsRelease) {
  teste::PastaTemporaria pasta;
  std::ofstream(pasta / "os-release") << "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
  // The first candidate path does not exist, so the name comes from PRETTY_NAME in the second
  // file.
  const DescricaoSO d{{VersaoSO::Familia::linux, 6, 1, 0}, nomeDistribuicao({pasta / "falta", pasta / "os-release"}),
                      "x86_64"};
  EXPECT_EQ(osName(d), "Debian GNU/Linux 12 (bookworm) (build 0, amd64)");
}

TEST(OsName, DescricaoDoSistemaEmUso) {
  teste::SistemaFalso sistema;
  sistema.v = {VersaoSO::Familia::linux, 6, 8, 12};
  // The version comes from the fake system, but the machine and distribution come from the real
  // host, so they are compared with uname and with nomeDistribuicao's default lookup rather than
  // with fixed strings.
  const DescricaoSO d = descricaoSO(sistema);
  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  EXPECT_EQ(d.versao.build, 12u);
  EXPECT_EQ(d.versao.minor, 8u);
  EXPECT_EQ(d.maquina, u.machine);
  EXPECT_EQ(d.distribuicao, nomeDistribuicao());
  EXPECT_NE(osName(d).find(" (build 12, "), std::string::npos) << osName(d);
}

}  // namespace
}  // namespace quorva
