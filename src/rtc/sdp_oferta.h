// Reading a remote offer before webrtcbin sees it: GStreamer's SDP parser accepts almost any
// text, so plain garbage is refused here with a readable error.
#pragma once

#include <optional>
#include <string_view>

#include "base/resultado.h"
#include "rtc/gst_ptr.h"

namespace quorva {

// The parsed offer: it must start with "v=0" and hold at least one media section.
Resultado<MensagemSdpG> lerOferta(std::string_view texto);

// The offer's video section that the shared VP8 track answers.
struct VideoOferta {
  unsigned linha = 0;      // index of the m= section
  unsigned payload = 0;    // its payload type for VP8/90000
};

// The first video section that is not rejected (port 0) and offers VP8 at 90 kHz.
std::optional<VideoOferta> videoVp8(const GstSDPMessage& sdp);

}  // namespace quorva
