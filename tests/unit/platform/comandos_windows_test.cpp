#include "platform/comandos_windows.h"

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
}

TEST(ComandosWindows, Sc) {
  EXPECT_EQ(comandoScParar(), (V{"sc", "stop", "RadiruZizoAccess"}));
  EXPECT_EQ(comandoScIniciar(), (V{"sc", "start", "RadiruZizoAccess"}));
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
