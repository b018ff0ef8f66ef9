// The video encoder as the frame intake sees it: one running encoder child and the program that
// starts it. The real one is FFmpeg with libvpx (screen/ffmpeg.h); tests bring their own.
#pragma once

#include <chrono>
#include <memory>

#include "base/resultado.h"
#include "platform/captura.h"

namespace quorva {

// One running encoder (`encoder`): raw frames of srcW × srcH in, VP8 of w × h out to the shared
// track, each frame stamped with the capture time of the image it came from.
//
// Threads: oferecer, dead and stop are called by the frame intake under its lock; the encoder's own
// tasks (writer, reader) run beside it. stop may be called more than once.
class Codificador {
 public:
  virtual ~Codificador() = default;

  int w() const { return w_; }
  int h() const { return h_; }
  int srcW() const { return srcW_; }
  int srcH() const { return srcH_; }

  // Offers one image without waiting. The image is srcW × srcH, or exactly twice that in both
  // directions (then halved by taking every other pixel of every other row). When the queue of
  // raw frames (capacity 2) has room, the image is converted into it, `captura` is appended to the
  // capture times (the newest 64 kept) and the answer is true; when it is full nothing happens and
  // the answer is false. The image is not used after the call.
  virtual bool oferecer(const ImagemTela& imagem, std::chrono::steady_clock::time_point captura) = 0;
  // The child's output ended or stop() was called.
  virtual bool dead() const = 0;
  // Sets dead, closes the frame queue and the child's input, and kills the child if it runs.
  // Does not wait for the encoder's tasks; destroying the object does.
  virtual void stop() = 0;

 protected:
  Codificador(int srcW, int srcH, int w, int h) : w_(w), h_(h), srcW_(srcW), srcH_(srcH) {}

 private:
  int w_;
  int h_;
  int srcW_;
  int srcH_;
};

// Where encoders come from.
class FonteCodificador {
 public:
  virtual ~FonteCodificador() = default;
  // Makes the encoder program ready (extraction, or the check of the system's program) and says
  // whether video can be offered; writes its own agent-log lines. Blocking: run it on a task.
  virtual bool preparar() = 0;
  // startEncoder: one encoder for raw frames of srcW × srcH scaled to w × h (w, h even, at least
  // 64), or the reason it could not start.
  virtual Resultado<std::unique_ptr<Codificador>> iniciar(int srcW, int srcH, int w, int h) = 0;
};

}  // namespace quorva
