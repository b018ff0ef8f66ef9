/*
 * Builds the FFmpeg command line shared by the real encoders and the test encode, and chooses the
 * encoder's thread count.
 */
#include "screen/ffmpeg_argumentos.h"

#include <algorithm>

namespace quorva {
namespace {

std::string vezes(int a, int b) { return std::to_string(a) + "x" + std::to_string(b); }
std::string kbits(int k) { return std::to_string(k) + "k"; }

}  // namespace

int threadsCodificador(unsigned processadores) {
  // Clamping to 2..5 before subtracting keeps the result in 1..4 and avoids unsigned wrap at zero:
  // 0 or 1 processors give 1, 3 give 2, and 8 give 4.
  return static_cast<int>(std::clamp(processadores, 2u, 5u) - 1);
}

std::vector<std::string> argumentosCodificador(int srcW, int srcH, int w, int h, int threads) {
  std::vector<std::string> a{"-hide_banner", "-loglevel", "error",
                             "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", vezes(srcW, srcH),
                             "-framerate", "15", "-i", "-", "-an"};
  // The scale filter is added only when the output size differs, so a same-size encode skips
  // scaling.
  if (w != srcW || h != srcH) {
    a.insert(a.end(), {"-vf", "scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=area"});
  }
  // -lag-in-frames 0 makes each frame come out as soon as it is encoded, and -g 60 sets a
  // key-frame interval of 60 frames, four seconds at the declared 15 fps.
  a.insert(a.end(), {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-threads", std::to_string(threads),
                     "-b:v", kbits(1800), "-minrate", kbits(450), "-maxrate", kbits(2340), "-bufsize", kbits(900),
                     "-g", "60", "-lag-in-frames", "0", "-error-resilient", "1", "-pix_fmt", "yuv420p", "-f", "ivf", "-"});
  return a;
}

}  // namespace quorva
