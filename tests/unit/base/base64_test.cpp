/*
 * Checks both encoders and the standard decoder against RFC 4648 vectors. A second test feeds the
 * decoder malformed text.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  std::string bruto, padrao, url;
};

class Base64 : public ::testing::TestWithParam<Caso> {};

TEST_P(Base64, CodificaEDecodifica) {
  const auto& c = GetParam();
  EXPECT_EQ(base64Padrao(bytesDe(c.bruto)), c.padrao);
  EXPECT_EQ(base64Url(bytesDe(c.bruto)), c.url);
  auto d = decodificarBase64Padrao(c.padrao);
  ASSERT_TRUE(d.ok()) << d;
  EXPECT_EQ(std::string(d->begin(), d->end()), c.bruto);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64,
                         ::testing::Values(Caso{"", "", ""}, Caso{"f", "Zg==", "Zg"}, Caso{"fo", "Zm8=", "Zm8"},
                                           Caso{"foo", "Zm9v", "Zm9v"}, Caso{"foob", "Zm9vYg==", "Zm9vYg"},
                                           Caso{"\xfb\xff\xbf", "+/+/", "-_-_"}));

TEST(Base64, RecusaTextoMalFormado) {
  // Wrong or missing padding, "Zh==" leaving nonzero bits after its one byte, padding mid-text,
  // URL characters, and a newline.
  for (const char* ruim : {"Zg=", "Zg", "Z===", "Zm9v!", "Zh==", "Zm9=Yg==", "-_-_", "Zm9v\n"}) {
    EXPECT_FALSE(decodificarBase64Padrao(ruim).ok()) << ruim;
  }
  // '!' sits at index 4 of "Zm9v!aaa", so the reported offset counts from zero.
  EXPECT_EQ(decodificarBase64Padrao("Zm9v!aaa").falha().texto, "base64 inválido no byte 4");
}

}  // namespace
}  // namespace quorva
