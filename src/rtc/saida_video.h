// One connection's input of the shared video track: appsrc ! rtpvp8pay ! webrtcbin.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "base/resultado.h"
#include "rtc/gst_ptr.h"

namespace quorva {

class SaidaVideo {
 public:
  // Builds the branch in the pipeline and links it to a new send-only transceiver of webrtcbin
  // whose codec is VP8 with payload type `payload`. Call after the remote offer and before the
  // answer is created, from a thread that is not GStreamer's.
  static Resultado<std::shared_ptr<SaidaVideo>> montar(GstBin* pipeline, GstElement* webrtc, unsigned payload);

  // Queues one encoded frame; `quadro` is shared with the other connections and not modified.
  void enviar(GstBuffer* quadro, bool chave, std::chrono::steady_clock::time_point captura);

  // Stops taking frames and lets go of the branch. Any thread.
  void desligar();

 private:
  explicit SaidaVideo(ObjetoGst<GstElement> fonte) : fonte_(std::move(fonte)) {}

  std::mutex mu_;  // guards fonte_ and ultimoPts_
  ObjetoGst<GstElement> fonte_;
  GstClockTime ultimoPts_ = 0;
};

}  // namespace quorva
