// The process-wide video: the one VP8 track that every session carrying video shares, whether video
// can be offered at all, and the one running encoder that the capture task feeds.
//
// Lifecycle: built by the agent before the sessions; initVideo once, before anything else of it is
// used from another thread; destroyed after the sessions and the capture task have ended (the
// destructor waits for the preparation task and stops the encoder).
//
// Threads: pushVideo runs on the capture task, pedirQuadroChave on the sessions' RTCP callbacks,
// stopEncoder when a capture task ends; they meet at the encoder lock. disponivel, videoActive and
// trilha may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "base/resultado.h"
#include "platform/captura.h"
#include "rtc/trilha_video.h"
#include "screen/codificador.h"

namespace quorva {

// Images wider than this are halved in both directions before anything else.
inline constexpr int kLarguraMaximaSemMetade = 2560;
// Nothing wider is encoded.
inline constexpr int kLarguraMaximaVideo = 1920;
// Smaller encoded sizes are not worth a video.
inline constexpr int kLadoMinimoVideo = 64;
inline constexpr std::chrono::seconds kIntervaloQuadroChave{2};
inline constexpr std::chrono::seconds kJanelaMortes{120};
inline constexpr int kMortesParaDesistir = 3;

// The track of the process: GStreamer must be usable for it to carry anything.
Resultado<std::unique_ptr<TrilhaVideo>> novaTrilhaVideo();

class Video {
 public:
  using Relogio = std::chrono::steady_clock;
  using CriarTrilha = std::function<Resultado<std::unique_ptr<TrilhaVideo>>()>;

  // fpsVideo and logQualidade (one line to the quality log) must outlive this object; agora is the
  // clock every time here is read from.
  Video(const std::atomic<std::int32_t>& fpsVideo, std::function<void(std::string_view)> logQualidade,
        std::function<Relogio::time_point()> agora = Relogio::now);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // initVideo: creates the track; when that fails writes "vídeo desativado (trilha):" and the error
  // to the agent log and video stays off for good. Otherwise keeps fonte and prepares its program
  // on a task of its own, which sets videoDisponivel when preparar() says yes.
  void initVideo(std::unique_ptr<FonteCodificador> fonte, const CriarTrilha& criarTrilha = novaTrilhaVideo);

  // The shared track; null before initVideo or when it could not be created.
  TrilhaVideo* trilha() const { return trilha_.get(); }
  // The track exists and videoDisponivel is set: offers with video get the track.
  bool disponivel() const { return trilha_ && videoDisponivel.load(); }
  // videoActive, given whether some live session carries the track (the caller reads that under
  // muSessoes).
  bool videoActive(bool algumaSessaoComTrilha) const { return algumaSessaoComTrilha && disponivel(); }

  // One captured image for the encoder. `igualAnterior`: the caller pushed the previous image of
  // the same capture and the capture reported this one unchanged, so its checksum is not computed
  // again. Does nothing once video is off.
  void pushVideo(const ImagemTela& imagem, bool igualAnterior);
  // A key frame was asked for: the next image restarts the encoder (a fresh encoder begins with a
  // key frame). Only while an encoder runs, and at most once per kIntervaloQuadroChave.
  void pedirQuadroChave();
  // Stops and forgets the running encoder, if any.
  void stopEncoder();
  // One frame's RTP packets, in order, for every connection carrying the track: where the encoders'
  // output goes.
  void enviarPacotes(std::span<const std::span<const std::uint8_t>> pacotes, Relogio::time_point captura);

  // Set when the encoder program is ready; cleared when the encoder cannot start or dies too often.
  // Nothing sets it again. Every change is notified (std::atomic::wait).
  std::atomic<bool> videoDisponivel{false};

 private:
  // Under muCodificador_: forgets the encoder; true when video was switched off for good.
  bool descartarCodificador(Relogio::time_point agora);
  void desativar();

  const std::atomic<std::int32_t>& fpsVideo_;
  const std::function<void(std::string_view)> logQualidade_;
  const std::function<Relogio::time_point()> agora_;
  std::unique_ptr<TrilhaVideo> trilha_;      // set once by initVideo
  std::unique_ptr<FonteCodificador> fonte_;  // set once by initVideo, before the preparation task

  std::mutex muCodificador_;
  std::unique_ptr<Codificador> codificador_;           // muCodificador_; destroyed before fonte_
  bool quadroChavePedido_ = false;                     // muCodificador_
  std::optional<Relogio::time_point> ultimoPedido_;    // muCodificador_: last accepted key-frame request
  std::uint32_t ultimoCrc_ = 0;                        // muCodificador_
  Relogio::time_point mudouEm_{};                      // muCodificador_: last change of the picture
  Relogio::time_point enfileiradoEm_{};                // muCodificador_: last frame taken by the encoder
  std::vector<Relogio::time_point> mortes_;            // muCodificador_: within kJanelaMortes only

  std::jthread preparo_;  // last: joined before what it uses goes
};

}  // namespace quorva
