#include "platform/windows_portavel/bloco_hdrop.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BlocoHdrop, CabecalhoListaEZeroDuplo) {
  const Bytes b = blocoHdrop({"C:\\a", "D:\\é"});
  const Bytes cabecalho{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  const Bytes lista{'C', 0, ':', 0, '\\', 0, 'a', 0, 0, 0, 'D', 0, ':', 0, '\\', 0, 0xE9, 0, 0, 0, 0, 0};
  Bytes esperado = cabecalho;
  esperado.insert(esperado.end(), lista.begin(), lista.end());
  EXPECT_EQ(b, esperado);
}

TEST(BlocoHdrop, TamanhoContaUnidadesUtf16) {
  // 20 + 2 per unit: "\U0001F600" is a surrogate pair, each path has its terminator, plus one.
  const Bytes b = blocoHdrop({"x\U0001F600"});
  ASSERT_EQ(b.size(), 20u + 2 * (3 + 1 + 1));
  EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 26), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(blocoHdrop({}).size(), 22u);
}

}  // namespace
}  // namespace quorva
