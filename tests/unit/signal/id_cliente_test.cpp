#include "signal/id_cliente.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace quorva {
namespace {

bool soHexMinusculo(std::string_view s) {
  return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TEST(IdCliente, PrefixoEDozeHexMinusculos) {
  std::set<std::string> vistos;
  for (int i = 0; i < 100; ++i) {
    auto id = novoIdCliente();
    ASSERT_TRUE(id.ok()) << id;
    ASSERT_EQ(id->size(), 17u) << *id;
    EXPECT_TRUE(id->starts_with("qrva-")) << *id;
    EXPECT_TRUE(soHexMinusculo(std::string_view(*id).substr(5))) << *id;
    vistos.insert(*id);
  }
  // 48 random bits: a repeat among 100 would mean the random source is not used.
  EXPECT_EQ(vistos.size(), 100u);
}

}  // namespace
}  // namespace quorva
