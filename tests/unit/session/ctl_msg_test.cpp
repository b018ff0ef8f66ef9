/*
 * Tests lerCtlMsg, the parser of JSON control messages. Known fields are read into their members
 * and unknown keys are skipped. Input that is not one JSON object, or that gives a field the wrong
 * type or range, is refused.
 */
#include "session/ctl_msg.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

TEST(CtlMsg, LeCamposEIgnoraDesconhecidos) {
  auto m = lerCtlMsg(R"({"t":"setpw","r":7,"cur":"a","nova":"b","x":{"y":[1]},"i":-1,"on":true,)"
                     R"("pts":[[0.5,1]],"paths":["/a"],"off":null})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->T, "setpw");
  EXPECT_EQ(m->R, 7u);
  EXPECT_EQ(m->Cur, "a");
  EXPECT_EQ(m->Nova, "b");
  EXPECT_EQ(m->I, -1);
  EXPECT_TRUE(m->On);
  ASSERT_EQ(m->Pts.size(), 1u);
  EXPECT_EQ(m->Pts[0][0], 0.5);
  EXPECT_EQ(m->Paths, std::vector<std::string>{"/a"});
  EXPECT_EQ(m->Off, 0);
  // r accepts the full unsigned 32-bit range. One more is refused by the next test.
  EXPECT_EQ(lerCtlMsg(R"({"r":4294967295})")->R, 4294967295u);
}

TEST(CtlMsg, RecusaOQueNaoTemAForma) {
  for (const char* ruim : {"", "nada", "[1]", "\"t\"", R"({"t":"q","r":-1})", R"({"r":1.5})", R"({"r":4294967296})",
                           R"({"t":3})", R"({"on":"sim"})", R"({"pts":[[1]]})", R"({"paths":[1]})",
                           R"({"t":"q"} x)"}) {
    EXPECT_FALSE(lerCtlMsg(ruim)) << ruim;
  }
}

}  // namespace
}  // namespace quorva
