/*
 * Drives one encoder child with two threads. oferecer converts pictures into FilaQuadros buffers,
 * the writer thread copies them to the child's standard input, and the reader thread parses IVF
 * from its output and hands each frame to aoQuadro. Capture times wait in a 64-entry ring and are
 * matched in order with the frames that come out. stop closes the queue and the input and kills
 * the child, which ends both threads so the destructor's joins return.
 */
#include "screen/ffmpeg_codificador.h"

#include <string>

#include "base/registro.h"
#include "base/utf8.h"
#include "screen/ivf.h"

namespace quorva {

CodificadorFfmpeg::CodificadorFfmpeg(std::unique_ptr<Filho> filho, int srcW, int srcH, int w, int h, AoQuadro aoQuadro)
    : Codificador(srcW, srcH, w, h),
      filho_(std::move(filho)),
      aoQuadro_(std::move(aoQuadro)),
      frames_(tamanhoI420(srcW, srcH)),
      escritor_([this] { escrever(); }),
      leitor_([this] { ler(); }) {}

CodificadorFfmpeg::~CodificadorFfmpeg() {
  stop();
  escritor_.join();
  leitor_.join();
}

bool CodificadorFfmpeg::oferecer(const ImagemTela& imagem, std::chrono::steady_clock::time_point captura) {
  const auto buffer = frames_.reservar();
  // An empty span means two frames already wait or the queue is closed; the picture is dropped
  // instead of blocking the capture.
  if (buffer.empty()) return false;
  if (!conversor_.converter(imagem, srcW(), srcH(), buffer)) {
    frames_.desistir();
    return false;
  }
  {
    std::lock_guard lk(tsMu_);
    // With 64 times pending, the oldest is discarded to make room, so the ring never overflows.
    if (tsN_ == kMaximoTs) {
      tsInicio_ = (tsInicio_ + 1) % kMaximoTs;
      --tsN_;
    }
    ts_[(tsInicio_ + tsN_) % kMaximoTs] = captura;
    ++tsN_;
  }
  frames_.publicar();
  return true;
}

void CodificadorFfmpeg::stop() {
  dead_ = true;
  frames_.fechar();
  filho_->fecharEntrada();
  filho_->matar();
}

std::chrono::steady_clock::time_point CodificadorFfmpeg::tirarTs() {
  std::lock_guard lk(tsMu_);
  // When no time is pending, the frame is stamped with the current time.
  if (tsN_ == 0) return std::chrono::steady_clock::now();
  const auto t = ts_[tsInicio_];
  tsInicio_ = (tsInicio_ + 1) % kMaximoTs;
  --tsN_;
  return t;
}

void CodificadorFfmpeg::escrever() {
  for (;;) {
    const auto quadro = frames_.proximo();
    if (quadro.empty()) break;
    const bool escrito = !filho_->escrever(quadro).has_value();
    // The buffer is released before the check, so a failed write still returns it to the free
    // list.
    frames_.liberar();
    if (!escrito) break;
  }
  // Closing the input lets the child flush and end its output, which in turn ends the reader loop.
  filho_->fecharEntrada();
}

void CodificadorFfmpeg::ler() {
  LeitorIvf ivf([this](std::span<std::uint8_t> b) { return filho_->ler(b); });
  // A bad header counts as damage, so the loop is skipped and the child is killed.
  bool danificado = ivf.lerCabecalho().has_value();
  while (!danificado) {
    auto quadro = ivf.proximo();
    if (!quadro) danificado = true;
    // An error and the clean end of the stream (an empty optional) both stop the loop; only the
    // error marks the stream as damaged.
    if (!quadro || !*quadro) break;
    aoQuadro_(**quadro, tirarTs());
  }
  dead_ = true;
  // A child whose output makes no sense may still run; one that closed its output is ending.
  if (danificado) filho_->matar();
  filho_->esperar();
  const std::string erro = filho_->erroPadrao();
  if (const auto texto = aparar(erro); !texto.empty()) logar("ffmpeg:", texto);
}

}  // namespace quorva
