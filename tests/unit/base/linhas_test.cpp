#include "base/linhas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorva {
namespace {

std::vector<std::string> linhas(std::string_view texto) {
  std::vector<std::string> v;
  paraCadaLinha(texto, [&](std::string_view l) { v.emplace_back(l); });
  return v;
}

TEST(ParaCadaLinha, LinhasNaOrdemSemOFimDeLinha) {
  using V = std::vector<std::string>;
  EXPECT_EQ(linhas(""), V{});
  EXPECT_EQ(linhas("a"), V{"a"});
  EXPECT_EQ(linhas("a\n"), V{"a"});
  EXPECT_EQ(linhas("\n"), V{""});
  EXPECT_EQ(linhas("a\n\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(linhas("a\r\nb\n"), (V{"a\r", "b"}));
}

}  // namespace
}  // namespace quorva
