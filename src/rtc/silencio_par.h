// Noticing a peer that stopped answering.
//
// A peer that vanishes without a goodbye (a browser killed, a laptop closed, the network gone) sends
// nothing more, and ICE alone gives up only after about 50 s: libnice 0.1.21 fixes that time (its
// keepalive timeout) unless consent freshness (RFC 7675) is on, an option taken when its agent is
// built, which webrtcbin 1.22 builds without it and offers no way to change. Its STUN timers
// (retransmissions, initial and reliable timeouts) and idle timeout only govern gathering and the
// first checks, never the keepalives.
//
// So the data association is watched instead. Every packet it sends that the peer must answer at
// once (pedeResposta: DATA, HEARTBEAT) opens a wait or adds to it; any packet at all from the peer
// (DTLS, SCTP, SRTP, RTCP) ends it. The peer is taken as gone once a wait has lasted kSilencioPar with
// at least kPacotesSemResposta such packets unanswered. A live peer answers each of them within a
// round trip, and while a wait lasts SCTP retransmits (after 1, 3 and 7 s at the earliest) while new
// messages keep going out: a live but lossy link would have to lose every one of those round trips in
// a row. A connection that sends nothing opens no wait and is left to ICE.
//
// Threads: the watch runs on GStreamer's streaming threads and on a thread of this object, which
// calls aoCalar, at most once.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "rtc/gst_ptr.h"
#include "rtc/sonda_pad.h"

namespace quorva {

class SilencioPar {
 public:
  // Watches the SCTP encoders and the ICE sources inside `webrtc`, which must exist by now (both
  // descriptions set).
  SilencioPar(GstElement* webrtc, std::function<void()> aoCalar);
  // aoCalar is not running any more, nor will it, once this returns. Not from inside aoCalar.
  ~SilencioPar();
  SilencioPar(const SilencioPar&) = delete;
  SilencioPar& operator=(const SilencioPar&) = delete;

 private:
  struct Espera;

  std::shared_ptr<Espera> espera_;
  std::vector<SondaPad> sondas_;
  std::jthread vigia_;  // last: stops before the rest goes
};

}  // namespace quorva
