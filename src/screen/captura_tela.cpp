#include "screen/captura_tela.h"

#include <chrono>
#include <optional>
#include <span>

#include "base/formato.h"
#include "base/registro.h"
#include "base/tarefas.h"
#include "screen/crc32c.h"
#include "screen/escala.h"
#include "screen/jpeg.h"
#include "screen/niveis.h"
#include "screen/quadros.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr auto kEsperaSemAlvo = 100ms;
constexpr auto kEsperaFalha = 200ms;
// The cycle while video is active: 1/15 s.
constexpr std::chrono::nanoseconds kPeriodoVideo{66666666};
constexpr std::string_view kSemTamanho = "tamanho da tela indisponível";
constexpr std::string_view kMudouDeNovo = "a tela mudou de novo durante a captura";

bool vazio(const Retangulo& r) { return r.largura() <= 0 || r.altura() <= 0; }

bool temImagem(StatusCaptura s) { return s == StatusCaptura::ok || s == StatusCaptura::inalterada; }

CapturaRetangulo falha(std::string_view erro) { return {ResultadoCaptura{StatusCaptura::erro, {}, std::string(erro)}, {}}; }

// The checksum of the pixel rows, row padding left out.
std::uint32_t crcImagem(const ImagemTela& im) {
  const auto linha = static_cast<std::size_t>(im.largura) * 4;
  if (static_cast<std::size_t>(im.passo) == linha) {
    return crc32c(0, std::span(im.pixels, linha * static_cast<std::size_t>(im.altura)));
  }
  std::uint32_t crc = 0;
  for (int y = 0; y < im.altura; ++y) crc = crc32c(crc, std::span(im.pixels + static_cast<std::ptrdiff_t>(y) * im.passo, linha));
  return crc;
}

// The state of one capture task; lives on its thread.
class LacoCaptura {
 public:
  explicit LacoCaptura(AmbienteCaptura& ambiente)
      : amb_(ambiente), estado_(ambiente.mesa.novoEstado()), plano_(Relogio::now()) {}

  void rodar(std::stop_token parar);

 private:
  CapturaRetangulo capturar();
  void enviar(const ImagemTela& imagem, bool nova, const VarreduraAlvos& v, std::int32_t modo, int nivel);
  // The next picture is compared with nothing this task saw.
  void esquecerChecksums() {
    crcValido_ = false;
    videoValido_ = false;
  }

  AmbienteCaptura& amb_;
  std::unique_ptr<EstadoMesa> estado_;
  std::unique_ptr<Captura> captura_;  // built on estado_, so destroyed before it
  AdaptacaoNivel adaptacao_;
  int ultimoLogado_ = -1;
  PlanoQuadros plano_;
  std::uint32_t numero_ = 0;
  // The checksum of the last picture captured, while the Captura that made it lives: a picture
  // reported unchanged is not read again.
  std::uint32_t crcCapturado_ = 0;
  bool crcValido_ = false;
  // The video was handed the last picture captured, so an unchanged one need not be read again.
  bool videoValido_ = false;
  // What the last JPEG was made from, and its bytes (in jpeg_'s buffer until the next encoding).
  struct OrigemJpeg {
    std::uint32_t crc;
    int largura;
    int altura;
    int qualidade;
    int larguraMaxima;
    bool operator==(const OrigemJpeg&) const = default;
  };
  std::optional<OrigemJpeg> origemJpeg_;
  std::span<const std::uint8_t> ultimoJpeg_;
  CodificadorJpeg jpeg_;
  Escala escala_;
};

void LacoCaptura::rodar(std::stop_token parar) {
  while (!parar.stop_requested()) {
    const auto inicio = Relogio::now();
    VarreduraAlvos v;
    amb_.varrer(v);
    const bool video = amb_.video.videoActive(v.comTrilha());
    const bool jpeg = !v.alvos().empty();
    if (!jpeg && !video) {
      if (dormirOuParar(parar, kEsperaSemAlvo)) return;
      continue;
    }
    const std::int32_t modo = amb_.tela.modoQualidade.load();
    const int nivel = nivelNoModo(adaptacao_.adaptar(v.fila()), modo);
    if (nivel != ultimoLogado_) {
      amb_.logQualidade(formatar("jpeg: nivel %d -> %d (fila de envio %d KB)", ultimoLogado_, nivel, v.fila() / 1024));
    }
    amb_.tela.nivelAtual = nivel;
    // Nothing below looks at the working level again: the cycle's level is already the next one's.
    adaptacao_.fixar(nivel);
    ultimoLogado_ = nivel;

    estado_->attach();
    const CapturaRetangulo c = capturar();
    if (!temImagem(c.resultado.status)) {
      esquecerChecksums();
      amb_.aviso.logCapture(c.resultado.erro);
      if (dormirOuParar(parar, kEsperaFalha)) return;
      continue;
    }
    const ImagemTela& imagem = c.resultado.imagem;
    const bool inalterada = c.resultado.status == StatusCaptura::inalterada;
    if (!vazio(c.retangulo) && imagem.largura == c.retangulo.largura()) amb_.tela.definirRetanguloCapturado(c.retangulo);
    std::chrono::nanoseconds periodo{std::chrono::milliseconds{niveisJpeg[static_cast<std::size_t>(nivel)].intervaloMs}};
    if (video) {
      amb_.video.pushVideo(imagem, inalterada && videoValido_);
      periodo = kPeriodoVideo;
    }
    videoValido_ = video;
    if (jpeg) {
      enviar(imagem, !inalterada, v, modo, nivel);
    } else {
      crcValido_ = false;
    }

    const auto gasto = Relogio::now() - inicio;
    if (gasto < periodo && dormirOuParar(parar, std::chrono::ceil<std::chrono::milliseconds>(periodo - gasto))) return;
  }
}

CapturaRetangulo LacoCaptura::capturar() {
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    if (tentativa > 0) estado_->attach();
    if (!captura_) {
      captura_ = amb_.mesa.criarCaptura(*estado_);
      esquecerChecksums();
    }
    if (!captura_) {
      // Attached to no desktop: no display, and no primary display to fall back to either.
      amb_.tela.definirRetanguloCapturado({});
      return falha(kSemTamanho);
    }
    CapturaRetangulo c = captureRect(*captura_, currentRect(captura_->monitores(), amb_.tela.monitorAtual), amb_.tela);
    if (c.resultado.status == StatusCaptura::interrompida) captura_.reset();
    if (c.resultado.status != StatusCaptura::reiniciar) return c;
    captura_.reset();
  }
  return falha(kMudouDeNovo);
}

void LacoCaptura::enviar(const ImagemTela& imagem, bool nova, const VarreduraAlvos& v, std::int32_t modo, int nivel) {
  if (nova || !crcValido_) {
    crcCapturado_ = crcImagem(imagem);
    crcValido_ = true;
  }
  const auto d = plano_.decidir(crcCapturado_, v.forcar(), modo != 1, Relogio::now());
  if (!d.enviar) return;
  const NivelJpeg& n = niveisJpeg[static_cast<std::size_t>(nivel)];
  const OrigemJpeg origem{crcCapturado_, imagem.largura, imagem.altura, d.refinar ? kQualidadeRefinada : n.qualidade,
                          d.refinar ? imagem.largura : n.larguraMaxima};
  // Encoding is deterministic: the keep-alive of an unchanged screen is the previous JPEG again.
  if (origem != origemJpeg_) {
    origemJpeg_.reset();
    const auto jpeg = d.refinar ? jpeg_.codificar(imagem, kQualidadeRefinada)
                                : jpeg_.codificar(escala_.reduzir(imagem, n.larguraMaxima), n.qualidade);
    if (!jpeg) return;
    ultimoJpeg_ = *jpeg;
    origemJpeg_ = origem;
  }
  ++numero_;
  for (const auto& alvo : v.alvos()) sendFrame(*alvo, numero_, ultimoJpeg_);
  amb_.tela.quadrosEnviados += 1;
  amb_.tela.bytesEnviados += static_cast<std::int64_t>(ultimoJpeg_.size() * v.alvos().size());
  plano_.notarEnvio(Relogio::now());
}

}  // namespace

void VarreduraAlvos::considerar(const std::shared_ptr<CanalDados>& canal, bool modoVideo) {
  if (!canal || !canal->estaAberto() || modoVideo) return;
  const std::uint64_t fila = canal->bufferedAmount();
  fila_ = std::max(fila_, fila);
  if (fila < kFilaMaximaAlvo) alvos_.push_back(canal);
}

void AvisoFalhaCaptura::logCapture(std::string_view erro) {
  if (!avisado_.exchange(true)) logar("captura de tela falhou:", erro);
}

AvisoFalhaCaptura& avisoFalhaCapturaDoProcesso() {
  static AvisoFalhaCaptura aviso;
  return aviso;
}

Retangulo currentRect(const std::vector<Retangulo>& monitores, std::atomic<std::int32_t>& monitorAtual) {
  if (monitores.empty()) return {};
  std::int32_t i = monitorAtual.load();
  if (i < 0) {
    Retangulo uniao = monitores.front();
    for (const Retangulo& m : monitores) {
      uniao.esquerda = std::min(uniao.esquerda, m.esquerda);
      uniao.topo = std::min(uniao.topo, m.topo);
      uniao.direita = std::max(uniao.direita, m.direita);
      uniao.base = std::max(uniao.base, m.base);
    }
    return uniao;
  }
  if (static_cast<std::size_t>(i) < monitores.size()) return monitores[static_cast<std::size_t>(i)];
  // Only the stale choice is replaced, not one the panel made meanwhile.
  monitorAtual.compare_exchange_strong(i, 0);
  return monitores.front();
}

CapturaRetangulo captureRect(Captura& captura, const Retangulo& r, EstadoTela& tela) {
  if (!vazio(r)) {
    ResultadoCaptura res = captura.capturar(r);
    if (temImagem(res.status) || res.status == StatusCaptura::reiniciar) return {std::move(res), r};
  }
  tela.definirRetanguloCapturado({});
  const Retangulo primaria = captura.primaria();
  if (vazio(primaria)) return falha(kSemTamanho);
  return {captura.capturar(Retangulo{0, 0, primaria.largura(), primaria.altura()}), {}};
}

void captureLoop(std::stop_token parar, AmbienteCaptura& ambiente) {
  {
    LacoCaptura laco(ambiente);
    laco.rodar(parar);
  }
  ambiente.video.stopEncoder();
}

}  // namespace quorva
