#include "signal/id_cliente.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace quorva {
namespace {

TEST(IdCliente, PrefixoEDozeHexMinusculos) {
  const std::regex forma("qrva-[0-9a-f]{12}");
  std::set<std::string> vistos;
  for (int i = 0; i < 100; ++i) {
    auto id = novoIdCliente();
    ASSERT_TRUE(id.ok()) << id;
    EXPECT_TRUE(std::regex_match(*id, forma)) << *id;
    vistos.insert(*id);
  }
  // 48 random bits: a repeat among 100 would mean the random source is not used.
  EXPECT_EQ(vistos.size(), 100u);
}

}  // namespace
}  // namespace quorva
