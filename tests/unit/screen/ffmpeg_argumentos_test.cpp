/*
 * Checks the ffmpeg argument list that argumentosCodificador builds and the thread count that
 * threadsCodificador picks. Each expected list is put together from three parts. The first is an
 * input part that carries the source size. The second is a scale filter, present only when the
 * size changes. The third is a fixed VP8 encoding part that varies only in its thread count.
 */
#include "screen/ffmpeg_argumentos.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

using Args = std::vector<std::string>;

// The encoding arguments every case shares. The output target is "-", so the IVF stream goes to
// standard output.
Args comum(const std::string& threads) {
  return {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-threads", threads,
          "-b:v", "1800k", "-minrate", "450k", "-maxrate", "2340k", "-bufsize", "900k",
          "-g", "60", "-lag-in-frames", "0", "-error-resilient", "1", "-pix_fmt", "yuv420p", "-f", "ivf", "-"};
}

Args entrada(const std::string& tamanho) {
  return {"-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", tamanho,
          "-framerate", "15", "-i", "-", "-an"};
}

// Concatenates the input part, then b, then c. Because c defaults to empty, the no-filter cases
// pass only two parts.
Args juntar(Args a, const Args& b, const Args& c = {}) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  return a;
}

TEST(ArgumentosCodificador, MesmoTamanhoSemFiltro) {
  EXPECT_EQ(argumentosCodificador(1920, 1080, 1920, 1080, 1), juntar(entrada("1920x1080"), comum("1")));
  EXPECT_EQ(argumentosCodificador(1366, 768, 1366, 768, 3), juntar(entrada("1366x768"), comum("3")));
}

TEST(ArgumentosCodificador, EscalaQuandoOTamanhoMuda) {
  EXPECT_EQ(argumentosCodificador(2560, 1080, 1920, 810, 4),
            juntar(entrada("2560x1080"), {"-vf", "scale=1920:810:flags=area"}, comum("4")));
  // A one-pixel difference in width is already enough to add the scale filter.
  EXPECT_EQ(argumentosCodificador(1921, 1080, 1920, 1080, 2),
            juntar(entrada("1921x1080"), {"-vf", "scale=1920:1080:flags=area"}, comum("2")));
}

TEST(ArgumentosCodificador, ThreadsUmAMenosQueOsProcessadoresDe1A4) {
  // Each pair is (processors, expected threads). The expected value is one less than the processor
  // count, clamped to 1..4: for example 4 gives 3, 64 gives 4, and 0 gives 1.
  const std::pair<unsigned, int> casos[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {64, 4}};
  for (const auto& [processadores, threads] : casos) EXPECT_EQ(threadsCodificador(processadores), threads) << processadores;
}

}  // namespace
}  // namespace quorva
