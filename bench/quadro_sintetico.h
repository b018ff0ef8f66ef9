// A desktop-like 1920×1080 BGRX picture for the screen benchmarks: a gradient wallpaper, windows
// with title bars, and rows of small dark glyph strokes standing in for text, which is what makes
// a real desktop expensive to encode. mudar() rewrites one text line, as typing does.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <span>
#include <random>
#include <vector>

#include "platform/captura.h"

namespace quorva::bench {

// The floor of any pass over a picture: reading every byte once, 64 bytes per step into four
// independent SSE2 sums (baseline x86-64, no special target).
inline std::uint64_t lerTudo(std::span<const std::uint8_t> d) {
  __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
  std::size_t i = 0;
  for (; i + 64 <= d.size(); i += 64) {
    s0 = _mm_add_epi64(s0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + i)));
    s1 = _mm_add_epi64(s1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + i + 16)));
    s2 = _mm_add_epi64(s2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + i + 32)));
    s3 = _mm_add_epi64(s3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + i + 48)));
  }
  const __m128i s = _mm_add_epi64(_mm_add_epi64(s0, s1), _mm_add_epi64(s2, s3));
  std::uint64_t r = static_cast<std::uint64_t>(_mm_cvtsi128_si64(s)) + static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
  for (; i < d.size(); ++i) r += d[i];
  return r;
}

class QuadroSintetico {
 public:
  static constexpr int kLargura = 1920;
  static constexpr int kAltura = 1080;
  static constexpr int kPasso = kLargura * 4;

  QuadroSintetico() : pixels_(static_cast<std::size_t>(kPasso) * kAltura) {
    for (int y = 0; y < kAltura; ++y) {
      for (int x = 0; x < kLargura; ++x) pintar(x, y, static_cast<std::uint8_t>(60 + y / 8), static_cast<std::uint8_t>(90 + x / 16), 140);
    }
    janela(80, 60, 1100, 760);
    janela(900, 300, 1840, 1020);
    janela(200, 820, 800, 1060);
  }

  ImagemTela imagem() const { return ImagemTela{pixels_.data(), kLargura, kAltura, kPasso}; }
  std::span<const std::uint8_t> bytes() const { return pixels_; }

  // Retypes one text line of the big window.
  void mudar() {
    const int linha = 100 + (mudancas_++ % 30) * 20;
    texto(100, linha, 1080, linha + 14);
  }

 private:
  void pintar(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(y) * kPasso + static_cast<std::size_t>(x) * 4;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 0;
  }
  void retangulo(int x0, int y0, int x1, int y1, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) pintar(x, y, b, g, r);
    }
  }
  // Rows of 7×12 glyph cells with random strokes, dark on the window's light background.
  void texto(int x0, int y0, int x1, int y1) {
    retangulo(x0, y0, x1, y1, 250, 250, 250);
    for (int cx = x0; cx + 7 <= x1; cx += 8) {
      if (sorteio_() % 7 == 0) continue;  // a space
      const std::uint32_t forma = static_cast<std::uint32_t>(sorteio_());
      for (int k = 0; k < 12; ++k) {
        const int dx = static_cast<int>((forma >> (k * 2)) & 3) + (k % 3);
        const int y = y0 + 1 + k;
        if (y < y1) pintar(cx + dx, y, 30, 30, 30);
        if (y < y1 && (forma >> k) & 1) pintar(cx + dx + 1, y, 90, 90, 90);
      }
    }
  }
  void janela(int x0, int y0, int x1, int y1) {
    retangulo(x0, y0, x1, y0 + 28, 120, 70, 40);
    retangulo(x0, y0 + 28, x1, y1, 250, 250, 250);
    for (int y = y0 + 40; y + 14 < y1; y += 20) texto(x0 + 20, y, x1 - 20, y + 14);
  }

  std::vector<std::uint8_t> pixels_;
  std::mt19937 sorteio_{42};
  int mudancas_ = 0;
};

}  // namespace quorva::bench
