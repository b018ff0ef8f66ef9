// The data association's last outgoing packets, waited for before a pipeline stops.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "rtc/gst_ptr.h"
#include "rtc/sonda_pad.h"

namespace quorva {

// Stopping a pipeline flushes the SCTP and DTLS send queues. When a connection is closed right
// after the peer confirmed a channel close, the reply that completes the peer's side of that close
// is often still in those queues; the peer's channel would then stay "closing" until ICE gives up.
// This watches the DTLS encoders' output (which carries only the data association, never media)
// so that closing can wait for it to go quiet.
class EscoamentoSaida {
 public:
  // Watches every DTLS encoder inside `webrtc`.
  explicit EscoamentoSaida(GstElement* webrtc);
  ~EscoamentoSaida();
  EscoamentoSaida(const EscoamentoSaida&) = delete;
  EscoamentoSaida& operator=(const EscoamentoSaida&) = delete;

  // Returns once nothing has left for `silencio` (counted from this call at the earliest), or at
  // `limite`.
  void aguardarSilencio(std::chrono::milliseconds silencio, std::chrono::steady_clock::time_point limite) const;

 private:
  struct Atividade;

  std::shared_ptr<Atividade> atividade_;
  std::vector<SondaPad> sondas_;
};

}  // namespace quorva
