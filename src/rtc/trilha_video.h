// The one local VP8 video track that every peer connection carrying video shares.
//
// The video encoder's reader hands each frame here once, already cut into RTP packets by the
// process's one packetizer (one sequence-number series and timestamp clock for everybody); the
// track gives them to every connection that added it (ConexaoPar::adicionarTrilha), and each
// connection sends its own copies under the payload type its offer chose and an SSRC of its own,
// announced in its answer as track "video" of stream "radiruzizo".
//
// Threads: enviarPacotes() may be called from any thread and never waits for a connection (each
// connection keeps a bounded number of packets waiting and drops its oldest frames beyond that). A
// connection leaves the track by itself when it closes.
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

  // The RTP packets of one VP8 frame, in order, and the moment its image was captured (the time
  // their RTP timestamp was taken from). The payload type and SSRC in them are placeholders that
  // each connection replaces.
  void enviarPacotes(std::span<const std::span<const std::uint8_t>> pacotes,
                     std::chrono::steady_clock::time_point captura);

  // Connections currently carrying the track.
  std::size_t conexoes() const;

 private:
  friend class ConexaoPar;
  void incluir(const std::shared_ptr<SaidaVideo>& saida);

  mutable std::mutex mu_;
  std::vector<std::weak_ptr<SaidaVideo>> saidas_;
};

}  // namespace quorva
