// Adjusting webrtcbin's answer before it becomes the local description.
#pragma once

#include "base/resultado.h"
#include "rtc/gst_ptr.h"
#include "rtc/sdp_oferta.h"

namespace quorva {

// Makes the answer's video section, the one answering `video`, carry the shared track as the
// console expects it:
// * the track id "video" in stream "radiruzizo" (a=msid, and the msid of every a=ssrc line):
//   webrtcbin 1.22 writes no a=msid and names the track after its transceiver;
// * a=rtcp-fb "nack pli" and "ccm fir" for the VP8 payload type: webrtcbin only echoes what the
//   offer listed, and without them a browser never asks for a key frame.
Erro ajustarRespostaVideo(GstSDPMessage& resposta, const VideoOferta& video);

}  // namespace quorva
