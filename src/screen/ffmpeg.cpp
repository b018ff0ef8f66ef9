/*
 * Builds the FFmpeg video source, which starts one encoder child per iniciar call. In preparar it
 * either extracts and checks the carried program, or, when the build carries none, test-encodes
 * with the system's program. Every encoder's VP8 frames come back through enviarQuadro, which
 * packetizes them under one lock with the source's single RTP clock and packetizer and hands the
 * packets to the caller's enviar. preparar is meant to run before iniciar, and the source must
 * outlive its encoders because their callbacks capture this.
 */
#include "screen/ffmpeg.h"

#include <mutex>
#include <optional>
#include <string>

#include "base/registro.h"
#include "screen/extracao_ffmpeg.h"
#include "screen/ffmpeg_argumentos.h"
#include "screen/ffmpeg_codificador.h"
#include "screen/ffmpeg_experimento.h"
#include "screen/programa_codificador.h"
#include "screen/rtp_vp8.h"

namespace quorva {
namespace {

class FonteFfmpeg final : public FonteCodificador {
 public:
  explicit FonteFfmpeg(AmbienteFfmpeg a)
      : a_(std::move(a)),
        threads_(threadsCodificador(a_.processadores)),
        relogio_(RelogioRtp::doProcesso()),
        empacotador_(EmpacotadorVp8::comInicioAleatorio()) {
    // Only a build that carries a program gets a ProgramaCodificador; its absence is what later
    // selects kFfmpegDoSistema in preparar and iniciar.
    if (!a_.carregado.empty()) programa_.emplace(caminhoFfmpeg(a_.exeDir), std::string(a_.sha256Carregado));
  }

  bool preparar() override {
    if (programa_) return extrairFfmpeg(a_.exeDir, a_.carregado, *programa_);
    // A returned error means the system program failed the test encode; no error means it produced
    // VP8 in IVF starting with a key frame.
    if (auto e = experimentarCodificador(a_.processos, std::string(kFfmpegDoSistema), threads_)) {
      logar("vídeo desativado (ffmpeg do sistema):", e->texto);
      return false;
    }
    logar("vídeo VP8 disponível");
    return true;
  }

  Resultado<std::unique_ptr<Codificador>> iniciar(int srcW, int srcH, int w, int h) override {
    // Rejects sizes the encoder is not started with: 1366x768 passes, 1365x768 fails on the odd
    // width, and 32x32 fails the 64 minimum.
    if (w < 64 || h < 64 || w % 2 != 0 || h % 2 != 0 || srcW < 1 || srcH < 1) {
      return Falha{"tamanho de vídeo inválido: " + std::to_string(w) + "x" + std::to_string(h)};
    }
    // The extracted program is checked at every start: it runs with the agent's rights.
    if (programa_) {
      if (auto e = programa_->conferir()) return *e;
    }
    PedidoFilho pedido;
    pedido.argv = {programa_ ? programa_->caminho().string() : std::string(kFfmpegDoSistema)};
    for (auto& arg : argumentosCodificador(srcW, srcH, w, h, threads_)) pedido.argv.push_back(std::move(arg));
    auto filho = a_.processos.iniciar(pedido);
    if (!filho) return filho.falha();
    return std::unique_ptr<Codificador>(std::make_unique<CodificadorFfmpeg>(
        std::move(*filho), srcW, srcH, w, h,
        [this](std::span<const std::uint8_t> vp8, std::chrono::steady_clock::time_point captura) {
          enviarQuadro(vp8, captura);
        }));
  }

 private:
  void enviarQuadro(std::span<const std::uint8_t> vp8, std::chrono::steady_clock::time_point captura) {
    // Overlapping encoders each have their own reader thread; the lock keeps their frames from
    // interleaving inside the one packetizer, so the sequence stays a single series.
    std::lock_guard lk(muEmpacotador_);
    const auto pacotes = empacotador_.empacotar(vp8, relogio_.timestamp(captura));
    // An empty packet list is not sent, and an unset enviar simply drops the packets.
    if (!pacotes.empty() && a_.enviar) a_.enviar(pacotes, captura);
  }

  const AmbienteFfmpeg a_;
  const int threads_;
  std::optional<ProgramaCodificador> programa_;  // the extracted one; none for the system's
  const RelogioRtp relogio_;
  std::mutex muEmpacotador_;
  EmpacotadorVp8 empacotador_;
};

}  // namespace

std::unique_ptr<FonteCodificador> fonteFfmpeg(AmbienteFfmpeg a) { return std::make_unique<FonteFfmpeg>(std::move(a)); }

}  // namespace quorva
