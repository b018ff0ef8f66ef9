/*
 * Checks that monitors numbers each fake screen in list order as x, y, width and height, and that
 * the list serializes as a JSON array of objects, or as [] when there are none.
 */
#include "session/monitores.h"

#include <gtest/gtest.h>

#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

TEST(Monitores, UmPorTelaNaOrdemDoSistema) {
  teste::TelasFalsas telas;
  // Screens are left, top, right, bottom: the second, 1280 to 2304 by -100 to 668, becomes width
  // 1024 and height 768 at x 1280, y -100.
  telas.lista = {{0, 0, 1280, 800}, {1280, -100, 2304, 668}, {-1920, 0, 0, 1080}};
  const auto m = monitors(telas);
  EXPECT_EQ(m, (std::vector<MonInfo>{{0, 0, 0, 1280, 800}, {1, 1280, -100, 1024, 768}, {2, -1920, 0, 1920, 1080}}));
  EXPECT_EQ(nlohmann::json(m).dump(),
            R"([{"h":800,"i":0,"w":1280,"x":0,"y":0},{"h":768,"i":1,"w":1024,"x":1280,"y":-100},)"
            R"({"h":1080,"i":2,"w":1920,"x":-1920,"y":0}])");
}

TEST(Monitores, SemTelaListaVazia) {
  teste::TelasFalsas telas;
  EXPECT_TRUE(monitors(telas).empty());
  EXPECT_EQ(nlohmann::json(monitors(telas)).dump(), "[]");
}

}  // namespace
}  // namespace quorva
