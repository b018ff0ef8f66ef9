// The capture task: one for all sessions. It grabs the selected monitor at a paced rate, hands every
// image to the video encoder while some session carries the video track, and sends every JPEG
// viewer the picture as numbered chunks on its screen channel, at the level its slowest viewer's
// send queue allows; an unchanged screen goes out only as one sharper still image and a slow
// keep-alive.
//
// Threads: captureLoop runs on a thread of its own for its whole life (desktop attachment is per
// thread). The sessions are read through AmbienteCaptura::varrer, which the sessions implement
// under their lock; nothing else of theirs is touched.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/captura.h"
#include "platform/mesa.h"
#include "rtc/canal_dados.h"
#include "screen/estado_tela.h"
#include "screen/video.h"

namespace quorva {

inline constexpr std::uint64_t kFilaMaximaAlvo = 614400;  // at or above: the viewer is skipped

// One cycle's view of the sessions: the screen channels to send to, the largest send queue of the
// JPEG viewers, whether a fresh frame was asked for, and whether some session carries the video
// track.
class VarreduraAlvos {
 public:
  // One session's screen channel (or none) and whether its panel is in video mode.
  void considerar(const std::shared_ptr<CanalDados>& canal, bool modoVideo);
  void definirForcar(bool forcar) { forcar_ = forcar; }
  // One session's hasTrack.
  void notarTrilha(bool hasTrack) { comTrilha_ = comTrilha_ || hasTrack; }

  const std::vector<std::shared_ptr<CanalDados>>& alvos() const { return alvos_; }
  std::uint64_t fila() const { return fila_; }
  bool forcar() const { return forcar_; }
  bool comTrilha() const { return comTrilha_; }

 private:
  std::vector<std::shared_ptr<CanalDados>> alvos_;
  std::uint64_t fila_ = 0;
  bool forcar_ = false;
  bool comTrilha_ = false;
};

// "captura de tela falhou:" and the error in the agent log, the first time only.
class AvisoFalhaCaptura {
 public:
  void logCapture(std::string_view erro);

 private:
  std::atomic<bool> avisado_{false};
};

// The one of the process.
AvisoFalhaCaptura& avisoFalhaCapturaDoProcesso();

struct AmbienteCaptura {
  Mesa& mesa;
  EstadoTela& tela;
  // Fills the scan under the sessions' lock, reading and clearing the frame-forcing flag.
  std::function<void(VarreduraAlvos&)> varrer;
  // One line to the quality log.
  std::function<void(std::string_view)> logQualidade;
  AvisoFalhaCaptura& aviso;
  Video& video;
};

// The rectangle to capture: all monitors' bounding box when monitorAtual is negative, that monitor
// when it exists, else monitor 0 (and monitorAtual becomes 0); empty without monitors.
Retangulo currentRect(const std::vector<Retangulo>& monitores, std::atomic<std::int32_t>& monitorAtual);

// What captureRect got, and the rectangle the picture shows when it is the one asked for (empty
// after the fallback to the primary display).
struct CapturaRetangulo {
  ResultadoCaptura resultado;
  Retangulo retangulo;
};

// Captures the rectangle; when it is empty or its capture fails, clears retanguloCapturado and
// captures the primary display from the origin instead. A reiniciar answer is handed back as is.
CapturaRetangulo captureRect(Captura& captura, const Retangulo& r, EstadoTela& tela);

// The capture task; returns when parar is requested, after stopping the video encoder.
void captureLoop(std::stop_token parar, AmbienteCaptura& ambiente);

}  // namespace quorva
