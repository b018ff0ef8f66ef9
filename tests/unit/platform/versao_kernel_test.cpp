/*
 * Table-driven check of versaoDoKernel, which reads the leading dotted numbers of a kernel release
 * string. Each field stops at its first non-digit. A field that is not a number ends the parse,
 * leaving it and the later fields at zero. A string that does not start with a digit, or whose
 * first number overflows 32 bits, gives 0.0.0.
 */
#include "platform/linux/posix/versao_kernel.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  const char* release;
  std::uint32_t major, minor, build;
};

class VersaoDoKernel : public ::testing::TestWithParam<Caso> {};

TEST_P(VersaoDoKernel, LeOsTresNumeros) {
  const VersaoSO v = versaoDoKernel(GetParam().release);
  EXPECT_EQ(v.familia, VersaoSO::Familia::linux);
  EXPECT_EQ(v.major, GetParam().major);
  EXPECT_EQ(v.minor, GetParam().minor);
  EXPECT_EQ(v.build, GetParam().build);
}

INSTANTIATE_TEST_SUITE_P(Linux, VersaoDoKernel,
                         ::testing::Values(Caso{"6.1.0-18-amd64", 6, 1, 0}, Caso{"5.10.0-28-amd64", 5, 10, 0},
                                           Caso{"6.18.44-fc-v2633", 6, 18, 44}, Caso{"4.19.288", 4, 19, 288},
                                           Caso{"6.1", 6, 1, 0}, Caso{"6", 6, 0, 0}, Caso{"6.8.0-rc1", 6, 8, 0},
                                           Caso{"6.x.3", 6, 0, 0}, Caso{"garbage", 0, 0, 0}, Caso{"", 0, 0, 0},
                                           Caso{"-6.1.0", 0, 0, 0}, Caso{"99999999999.1.0", 0, 0, 0}));

}  // namespace
}  // namespace quorva
