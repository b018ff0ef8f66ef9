// One connection's input of the shared video track: appsrc (RTP) ! webrtcbin.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "base/resultado.h"
#include "rtc/gst_ptr.h"

namespace quorva {

class SaidaVideo {
 public:
  // Builds the branch in the pipeline and links it to a new send-only transceiver of webrtcbin
  // whose codec is VP8 with payload type `payload`, under an SSRC of its own. Call after the remote
  // offer and before the answer is created, from a thread that is not GStreamer's.
  static Resultado<std::shared_ptr<SaidaVideo>> montar(GstBin* pipeline, GstElement* webrtc, unsigned payload);

  // Queues copies of one frame's RTP packets with this connection's payload type and SSRC written
  // in; packets too short to hold an RTP header are left out. Never waits: beyond
  // kPacotesEmEsperaVideo waiting packets the oldest frames are dropped.
  void enviar(std::span<const std::span<const std::uint8_t>> pacotes, std::chrono::steady_clock::time_point captura);

  // Stops taking packets and lets go of the branch. Any thread.
  void desligar();

 private:
  SaidaVideo(ObjetoGst<GstElement> fonte, std::uint8_t payload, std::uint32_t ssrc)
      : fonte_(std::move(fonte)), payload_(payload), ssrc_(ssrc) {}

  std::mutex mu_;  // guards fonte_ and ultimoPts_
  ObjetoGst<GstElement> fonte_;
  GstClockTime ultimoPts_ = 0;
  const std::uint8_t payload_;
  const std::uint32_t ssrc_;
};

}  // namespace quorva
