/*
 * Checks how `textoDuracao` writes durations. Below one second it uses "ms". Seconds take up to
 * three decimals, with trailing zeros dropped. Minutes and hours are prefixed, and negatives carry
 * a minus sign.
 */
#include "base/data_hora.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

using std::chrono::milliseconds;

struct CasoDuracao {
  milliseconds d;
  const char* texto;
};

class TextoDuracao : public ::testing::TestWithParam<CasoDuracao> {};

TEST_P(TextoDuracao, ComoOsLogsMostram) { EXPECT_EQ(textoDuracao(GetParam().d), GetParam().texto); }

// For example, 125500 ms is 2 minutes plus 5.5 seconds, giving "2m5.5s". 15020 gives "15.02s": the
// trailing zero is dropped but the inner one stays.
INSTANTIATE_TEST_SUITE_P(
    Casos, TextoDuracao,
    ::testing::Values(CasoDuracao{milliseconds(0), "0s"}, CasoDuracao{milliseconds(1), "1ms"},
                      CasoDuracao{milliseconds(850), "850ms"}, CasoDuracao{milliseconds(1000), "1s"},
                      CasoDuracao{milliseconds(1234), "1.234s"}, CasoDuracao{milliseconds(1500), "1.5s"},
                      CasoDuracao{milliseconds(15020), "15.02s"}, CasoDuracao{milliseconds(60000), "1m0s"},
                      CasoDuracao{milliseconds(125500), "2m5.5s"}, CasoDuracao{milliseconds(3600000), "1h0m0s"},
                      CasoDuracao{milliseconds(-850), "-850ms"}));

}  // namespace
}  // namespace quorva
