// The one local VP8 video track that every peer connection carrying video shares.
//
// The video encoder pushes each encoded VP8 frame here once; the track hands it to every
// connection that added it (ConexaoPar::adicionarTrilha), and each connection packs it into RTP
// (RFC 7741, picture ID in every packet, packets of at most 1200 bytes) with its own payloader,
// under the payload type its offer chose and an SSRC of its own, announced in its answer with the
// stream id "radiruzizo".
//
// Threads: enviarQuadro() may be called from any thread and never waits for a connection (each
// connection keeps at most a few frames waiting and drops the oldest beyond that). A connection
// leaves the track by itself when it closes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace quorva {

class SaidaVideo;

class TrilhaVideo {
 public:
  TrilhaVideo() = default;
  TrilhaVideo(const TrilhaVideo&) = delete;
  TrilhaVideo& operator=(const TrilhaVideo&) = delete;

  // One encoded VP8 frame (an IVF frame's payload) and the moment its image was captured, which
  // sets the frame's RTP timestamp on the 90 kHz clock: frames keep the spacing of their captures.
  void enviarQuadro(std::span<const std::uint8_t> vp8, std::chrono::steady_clock::time_point captura);

  // Connections currently carrying the track.
  std::size_t conexoes() const;

 private:
  friend class ConexaoPar;
  void incluir(const std::shared_ptr<SaidaVideo>& saida);

  mutable std::mutex mu_;
  std::vector<std::weak_ptr<SaidaVideo>> saidas_;
};

}  // namespace quorva
