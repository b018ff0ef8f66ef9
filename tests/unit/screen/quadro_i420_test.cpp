/*
 * Checks ConversorI420's conversion of BGRX pictures to I420. Flat colours must land within 2 of
 * the expected Y, U and V values in every plane, across odd widths, heights and row strides. A
 * second test takes a picture twice the target size. It shows each output pixel comes from one
 * fixed pixel of every 2x2 block rather than from an average. A third test lists the sizes,
 * buffers and strides the converter accepts or refuses.
 */
#include "screen/quadro_i420.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace quorva {
namespace {

// A BGRX picture with a row stride of its own; pixel(x, y) gives B, G, R.
struct Figura {
  int w, h, passo;
  std::vector<std::uint8_t> bytes;
  Figura(int w_, int h_, int passo_) : w(w_), h(h_), passo(passo_), bytes(static_cast<std::size_t>(passo_ * h_), 0xEE) {}
  void pintar(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &bytes[static_cast<std::size_t>(y * passo + x * 4)];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 0x5A;  // X: never read as alpha
  }
  ImagemTela imagem() const { return {bytes.data(), w, h, passo}; }
};

struct Cor {
  const char* nome;
  std::uint8_t r, g, b;
  int y, u, v;  // BT.601, studio range
};

void PrintTo(const Cor& c, std::ostream* os) { *os << c.nome; }

class CoresI420 : public ::testing::TestWithParam<Cor> {};

TEST_P(CoresI420, PlanosDaCorComPassoImparELarguraImpar) {
  const auto& c = GetParam();
  // Every stride is wider than 4 * w, and 5x3 and 6x4 use strides that are not multiples of 4, so
  // the converter must follow the stride rather than the width.
  for (const auto& [w, h, passo] : {std::tuple{4, 2, 16}, std::tuple{5, 3, 23}, std::tuple{6, 4, 37}}) {
    Figura f(w, h, passo);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.pintar(x, y, c.r, c.g, c.b);
    std::vector<std::uint8_t> i420(tamanhoI420(w, h));
    ConversorI420 conv;
    ASSERT_TRUE(conv.converter(f.imagem(), w, h, i420)) << w << "x" << h;
    const std::size_t luma = static_cast<std::size_t>(w * h);
    // Chroma dimensions round up. For 5x3 that gives 15 luma bytes plus 2 * (3 * 2), for 27 bytes
    // in total.
    ASSERT_EQ(i420.size(), luma + 2 * static_cast<std::size_t>(((w + 1) / 2) * ((h + 1) / 2)));
    for (std::size_t i = 0; i < i420.size(); ++i) {
      // The planes run Y, U, V. The first w*h bytes are luma, and the rest splits evenly, with U
      // first and V second.
      const int esperado = i < luma ? c.y : (i < luma + (i420.size() - luma) / 2 ? c.u : c.v);
      EXPECT_LE(std::abs(i420[i] - esperado), 2) << w << "x" << h << " byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cores, CoresI420,
                         ::testing::Values(Cor{"preto", 0, 0, 0, 16, 128, 128}, Cor{"branco", 255, 255, 255, 235, 128, 128},
                                           Cor{"vermelho", 255, 0, 0, 82, 90, 240}, Cor{"verde", 0, 255, 0, 145, 54, 34},
                                           Cor{"azul", 0, 0, 255, 41, 240, 110}));

// Every pixel distinct enough that an average of neighbours would show.
std::uint8_t nivel(int x, int y) { return static_cast<std::uint8_t>(((x / 2) * 5 + (y / 2) * 11) % 60 + 100 * (x % 2) + 50 * (y % 2)); }

TEST(ConversorI420, MetadeTomaUmPixelDeCadaDoisEmCadaDuasLinhas) {
  const int w = 6, h = 4;
  // The source is 12x8 with a stride of 68 bytes, which is 20 more than a row.
  Figura grande(2 * w, 2 * h, 8 * w + 20);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) grande.pintar(x, y, nivel(x, y), static_cast<std::uint8_t>(255 - nivel(x, y)), nivel(y, x));
  ConversorI420 conv;
  std::vector<std::uint8_t> metade(tamanhoI420(w, h));
  ASSERT_TRUE(conv.converter(grande.imagem(), w, h, metade));

  // The same result as converting, at full size, the pixels of one fixed phase.
  int fases = 0;
  // Tries all four phases (px, py) of a 2x2 block and converts the pixels of that phase at full
  // size. A blend of neighbours would match none of them.
  for (int py = 0; py < 2; ++py) {
    for (int px = 0; px < 2; ++px) {
      Figura escolhida(w, h, 4 * w);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int sx = 2 * x + px, sy = 2 * y + py;
          escolhida.pintar(x, y, nivel(sx, sy), static_cast<std::uint8_t>(255 - nivel(sx, sy)), nivel(sy, sx));
        }
      std::vector<std::uint8_t> direto(tamanhoI420(w, h));
      ASSERT_TRUE(conv.converter(escolhida.imagem(), w, h, direto));
      if (direto == metade) ++fases;
    }
  }
  // Exactly one phase must match. The test does not require any particular phase.
  EXPECT_EQ(fases, 1);
}

TEST(ConversorI420, TamanhosQueNaoServem) {
  Figura f(8, 6, 32);
  ConversorI420 conv;
  std::vector<std::uint8_t> buf(tamanhoI420(8, 6));
  EXPECT_TRUE(conv.converter(f.imagem(), 8, 6, buf));
  std::vector<std::uint8_t> curto(buf.size() - 1);
  // A buffer one byte shorter than tamanhoI420 gives is refused.
  EXPECT_FALSE(conv.converter(f.imagem(), 8, 6, curto));
  std::vector<std::uint8_t> buf43(tamanhoI420(4, 3));
  // 4x3 is exactly half of 8x6 in both directions, so it is accepted.
  EXPECT_TRUE(conv.converter(f.imagem(), 4, 3, buf43));
  std::vector<std::uint8_t> buf42(tamanhoI420(4, 2));
  EXPECT_FALSE(conv.converter(f.imagem(), 4, 2, buf42));  // neither the size nor its double
  std::vector<std::uint8_t> buf76(tamanhoI420(7, 6));
  // 7x6 is neither the picture's size nor half of it.
  EXPECT_FALSE(conv.converter(f.imagem(), 7, 6, buf76));
  EXPECT_FALSE(conv.converter({f.bytes.data(), 8, 6, 31}, 8, 6, buf));  // stride shorter than a row
}

}  // namespace
}  // namespace quorva
