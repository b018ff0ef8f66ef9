#include "screen/video.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "base/registro.h"
#include "rtc/gst_inicio.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

constexpr auto kFolgaIntervalo = 10ms;
constexpr auto kParadoApos = 2s;
constexpr auto kIntervaloParado = 1s;

// The sizes of one image's video: the raw frames the encoder takes (the image itself, or its half)
// and the encoded size.
struct Geometria {
  bool metade;
  int srcW;
  int srcH;
  int w;
  int h;
};

std::optional<Geometria> geometria(const ImagemTela& im) {
  if (im.pixels == nullptr || im.largura <= 0 || im.altura <= 0 || im.passo < im.largura * 4) return std::nullopt;
  const bool metade = im.largura > kLarguraMaximaSemMetade;
  Geometria g{metade, metade ? im.largura / 2 : im.largura, metade ? im.altura / 2 : im.altura, 0, 0};
  g.w = std::min(g.srcW, kLarguraMaximaVideo) / 2 * 2;
  g.h = static_cast<int>(static_cast<std::int64_t>(g.srcH) * g.w / g.srcW) / 2 * 2;
  if (g.w < kLadoMinimoVideo || g.h < kLadoMinimoVideo) return std::nullopt;
  return g;
}

// CRC-32 (IEEE) of the pixel rows, row padding left out.
std::uint32_t crcPixels(const ImagemTela& im) {
  const auto linha = static_cast<std::size_t>(im.largura) * 4;
  uLong crc = crc32_z(0, Z_NULL, 0);
  if (static_cast<std::size_t>(im.passo) == linha) {
    return static_cast<std::uint32_t>(crc32_z(crc, im.pixels, linha * static_cast<std::size_t>(im.altura)));
  }
  for (int y = 0; y < im.altura; ++y) crc = crc32_z(crc, im.pixels + static_cast<std::ptrdiff_t>(y) * im.passo, linha);
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

Resultado<std::unique_ptr<TrilhaVideo>> novaTrilhaVideo() {
  if (Erro e = iniciarGst()) return *e;
  return std::make_unique<TrilhaVideo>();
}

Video::Video(const std::atomic<std::int32_t>& fpsVideo, std::function<void(std::string_view)> logQualidade,
             std::function<Relogio::time_point()> agora)
    : fpsVideo_(fpsVideo), logQualidade_(std::move(logQualidade)), agora_(std::move(agora)) {}

Video::~Video() { stopEncoder(); }

void Video::initVideo(std::unique_ptr<FonteCodificador> fonte, const CriarTrilha& criarTrilha) {
  auto trilha = criarTrilha();
  if (!trilha) {
    logar("vídeo desativado (trilha):", trilha.falha().texto);
    return;
  }
  trilha_ = std::move(*trilha);
  fonte_ = std::move(fonte);
  preparo_ = std::jthread([this] {
    if (!fonte_->preparar()) return;
    videoDisponivel = true;
    videoDisponivel.notify_all();
  });
}

void Video::desativar() {
  videoDisponivel = false;
  videoDisponivel.notify_all();
}

void Video::pushVideo(const ImagemTela& imagem, bool igualAnterior) {
  const auto g = geometria(imagem);
  if (!g) return;
  std::lock_guard lk(muCodificador_);
  if (!videoDisponivel) return;

  const auto captura = agora_();
  if (!igualAnterior) {
    const std::uint32_t crc = crcPixels(imagem);
    if (crc != ultimoCrc_) {
      ultimoCrc_ = crc;
      mudouEm_ = captura;
    }
  }

  const bool reiniciar = !codificador_ || codificador_->dead() || quadroChavePedido_ || codificador_->w() != g->w ||
                         codificador_->h() != g->h || codificador_->srcW() != g->srcW ||
                         codificador_->srcH() != g->srcH;
  if (!reiniciar) {
    const auto intervalo =
        captura - mudouEm_ > kParadoApos
            ? std::chrono::duration_cast<Relogio::duration>(kIntervaloParado)
            : std::chrono::duration_cast<Relogio::duration>(kIntervaloParado) / std::max(fpsVideo_.load(), 1);
    if (captura - enfileiradoEm_ < intervalo - kFolgaIntervalo) return;
  } else if (codificador_ && descartarCodificador(captura)) {
    return;
  }

  if (!codificador_) {
    auto novo = fonte_->iniciar(g->srcW, g->srcH, g->w, g->h);
    if (!novo) {
      logar("não iniciou o ffmpeg:", novo.falha().texto);
      desativar();
      return;
    }
    codificador_ = std::move(*novo);
    // The first seconds of a new encoder run at the full rate.
    mudouEm_ = agora_();
  }

  // The encoder halves an image of twice its size; an odd last column or row is left out.
  ImagemTela quadro = imagem;
  quadro.largura = g->metade ? g->srcW * 2 : g->srcW;
  quadro.altura = g->metade ? g->srcH * 2 : g->srcH;
  if (codificador_->oferecer(quadro, captura)) enfileiradoEm_ = captura;
}

bool Video::descartarCodificador(Relogio::time_point agora) {
  const bool morto = codificador_->dead();
  if (morto) logQualidade_("codificador de video morreu");
  quadroChavePedido_ = false;
  codificador_->stop();
  codificador_.reset();
  if (!morto) return false;
  std::erase_if(mortes_, [&](Relogio::time_point t) { return agora - t >= kJanelaMortes; });
  mortes_.push_back(agora);
  if (static_cast<int>(mortes_.size()) < kMortesParaDesistir) return false;
  desativar();
  logar("vídeo desativado após falhas repetidas — usando JPEG");
  return true;
}

void Video::pedirQuadroChave() {
  std::lock_guard lk(muCodificador_);
  if (!codificador_) return;
  const auto agora = agora_();
  if (ultimoPedido_ && agora - *ultimoPedido_ < kIntervaloQuadroChave) return;
  ultimoPedido_ = agora;
  quadroChavePedido_ = true;
}

void Video::stopEncoder() {
  std::lock_guard lk(muCodificador_);
  if (!codificador_) return;
  codificador_->stop();
  codificador_.reset();
  // The next encoder starts with a key frame anyway.
  quadroChavePedido_ = false;
}

void Video::enviarPacotes(std::span<const std::span<const std::uint8_t>> pacotes, Relogio::time_point captura) {
  // Encoders start only once the track exists.
  if (trilha_) trilha_->enviarPacotes(pacotes, captura);
}

}  // namespace quorva
