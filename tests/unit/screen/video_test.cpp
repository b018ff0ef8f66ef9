#include "screen/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/captura_log.h"
#include "support/codificador_falso.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using teste::FonteCodificadorFalsa;

// A picture of its own pixels; repintar makes it differ from what it was.
class Imagem {
 public:
  Imagem(int largura, int altura, int passo = 0)
      : im_{nullptr, largura, altura, passo ? passo : largura * 4},
        px_(static_cast<std::size_t>(im_.passo) * static_cast<std::size_t>(std::max(altura, 0)), 7) {
    im_.pixels = px_.data();
  }
  const ImagemTela& ver() const { return im_; }
  void repintar() { ++px_[px_.size() / 2]; }

 private:
  ImagemTela im_;
  std::vector<std::uint8_t> px_;
};

Resultado<std::unique_ptr<TrilhaVideo>> trilhaDeTeste() { return std::make_unique<TrilhaVideo>(); }

class VideoTeste : public ::testing::Test {
 protected:
  // Video ready: a track and a program that prepared well.
  void preparar() {
    video.initVideo(std::make_unique<FonteCodificadorFalsa>(fonte), trilhaDeTeste);
    video.videoDisponivel.wait(false);
  }
  // pushVideo at t0 + em.
  void empurrar(const Imagem& im, Relogio::duration em, bool igualAnterior = false) {
    agora = t0 + em;
    video.pushVideo(im.ver(), igualAnterior);
  }
  void pedir(Relogio::duration em) {
    agora = t0 + em;
    video.pedirQuadroChave();
  }
  std::vector<std::string> qualidade() {
    std::lock_guard lk(mu);
    return linhas;
  }
  // Capture times of the frames the encoders took, as offsets from t0.
  std::vector<Relogio::duration> aceitos() {
    std::vector<Relogio::duration> r;
    for (const auto& q : fonte->quadros()) {
      if (q.aceito) r.push_back(q.captura - t0);
    }
    return r;
  }

  std::shared_ptr<FonteCodificadorFalsa::Estado> fonte = std::make_shared<FonteCodificadorFalsa::Estado>();
  std::atomic<std::int32_t> fps{15};
  const Relogio::time_point t0 = Relogio::time_point{} + 1000s;
  Relogio::time_point agora = t0;  // the video's clock; read on the test's thread only
  std::mutex mu;
  std::vector<std::string> linhas;  // mu: quality log
  Video video{fps,
              [this](std::string_view l) {
                std::lock_guard lk(mu);
                linhas.emplace_back(l);
              },
              [this] { return agora; }};
};

TEST_F(VideoTeste, AtivoSoComTrilhaProgramaESessaoComATrilha) {
  EXPECT_FALSE(video.videoActive(true));
  EXPECT_EQ(video.trilha(), nullptr);
  preparar();
  EXPECT_NE(video.trilha(), nullptr);
  EXPECT_TRUE(video.disponivel());
  EXPECT_TRUE(video.videoActive(true));
  EXPECT_FALSE(video.videoActive(false));
}

TEST_F(VideoTeste, TrilhaQueNaoSeCriaDesligaOVideo) {
  teste::CapturaLog log;
  video.initVideo(std::make_unique<FonteCodificadorFalsa>(fonte),
                  []() -> Resultado<std::unique_ptr<TrilhaVideo>> { return Falha{"sem gstreamer"}; });
  EXPECT_EQ(log.textos(), std::vector<std::string>{"vídeo desativado (trilha): sem gstreamer"});
  EXPECT_EQ(video.trilha(), nullptr);
  EXPECT_FALSE(video.videoActive(true));
  std::lock_guard lk(fonte->mu);
  EXPECT_EQ(fonte->preparacoes, 0);
}

TEST_F(VideoTeste, ProgramaQueNaoSePreparaNaoLigaOVideo) {
  fonte->prepararResponde = false;
  video.initVideo(std::make_unique<FonteCodificadorFalsa>(fonte), trilhaDeTeste);
  ASSERT_TRUE(fonte->esperar([&] { return fonte->preparacoes == 1; }));
  // The flag never comes: nothing else would set it.
  Imagem im(320, 200);
  empurrar(im, 0ms);
  EXPECT_FALSE(video.videoActive(true));
  EXPECT_EQ(fonte->numIniciados(), 0u);
}

struct CasoTamanho {
  const char* nome;
  int largura;
  int altura;
  int passo;  // 0: largura × 4
  // srcW, srcH, w, h of the encoder, and the size of the image offered to it; none: ignored.
  std::optional<std::array<int, 6>> esperado;
};

void PrintTo(const CasoTamanho& c, std::ostream* os) { *os << c.nome; }

class TamanhoDoVideo : public VideoTeste, public ::testing::WithParamInterface<CasoTamanho> {};

TEST_P(TamanhoDoVideo, CodificadorEQuadroOferecido) {
  const CasoTamanho& c = GetParam();
  preparar();
  Imagem im(c.largura, c.altura, c.passo);
  empurrar(im, 0ms);
  if (!c.esperado) {
    EXPECT_EQ(fonte->numIniciados(), 0u);
    EXPECT_TRUE(fonte->quadros().empty());
    return;
  }
  ASSERT_EQ(fonte->numIniciados(), 1u);
  const auto r = fonte->ultimo();
  const auto& e = *c.esperado;
  EXPECT_EQ((std::array<int, 4>{r->srcW, r->srcH, r->w, r->h}), (std::array<int, 4>{e[0], e[1], e[2], e[3]}));
  const auto q = fonte->quadros();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(std::make_pair(q[0].largura, q[0].altura), std::make_pair(e[4], e[5]));
  EXPECT_EQ(q[0].captura, t0);
}

INSTANTIATE_TEST_SUITE_P(
    Tamanhos, TamanhoDoVideo,
    ::testing::Values(
        CasoTamanho{"tela4kPelaMetade", 3840, 2160, 0, {{1920, 1080, 1920, 1080, 3840, 2160}}},
        CasoTamanho{"tela1366", 1366, 768, 0, {{1366, 768, 1366, 768, 1366, 768}}},
        CasoTamanho{"larga2560Reduzida", 2560, 1080, 0, {{2560, 1080, 1920, 810, 2560, 1080}}},
        CasoTamanho{"baixaDemais", 100, 60, 0, std::nullopt},
        CasoTamanho{"estreitaDemaisAoArredondar", 65, 64, 0, std::nullopt},
        CasoTamanho{"minima", 64, 64, 0, {{64, 64, 64, 64, 64, 64}}},
        CasoTamanho{"impar", 1001, 751, 0, {{1001, 751, 1000, 750, 1001, 751}}},
        // Halved: the odd last column and row are not part of the frame.
        CasoTamanho{"imparPelaMetade", 5121, 2881, 0, {{2560, 1440, 1920, 1080, 5120, 2880}}},
        CasoTamanho{"linhasComSobra", 300, 200, 1216, {{300, 200, 300, 200, 300, 200}}},
        CasoTamanho{"linhasCurtas", 300, 200, 1196, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(VideoTeste, TamanhoNovoReiniciaOCodificador) {
  preparar();
  Imagem a(1366, 768);
  Imagem b(1280, 720);
  empurrar(a, 0ms);
  const auto primeiro = fonte->ultimo();
  empurrar(b, 10ms);
  ASSERT_EQ(fonte->numIniciados(), 2u);
  EXPECT_TRUE(primeiro->parado);
  EXPECT_TRUE(primeiro->destruido);
  EXPECT_EQ(fonte->ultimo()->w, 1280);
  EXPECT_TRUE(qualidade().empty());  // a stopped encoder is not a dead one
}

TEST_F(VideoTeste, PedidoDeQuadroChaveNoMaximoACadaDoisSegundos) {
  preparar();
  Imagem im(320, 200);
  pedir(0ms);  // no encoder yet: ignored, and it does not count as the last request
  empurrar(im, 100ms);
  empurrar(im, 200ms);
  ASSERT_EQ(fonte->numIniciados(), 1u);
  pedir(500ms);
  empurrar(im, 600ms);
  ASSERT_EQ(fonte->numIniciados(), 2u);  // restarted: a fresh encoder begins with a key frame
  pedir(1500ms);                         // 1 s after the accepted one
  empurrar(im, 1600ms);
  EXPECT_EQ(fonte->numIniciados(), 2u);
  pedir(2500ms);  // 2 s after it
  empurrar(im, 2600ms);
  EXPECT_EQ(fonte->numIniciados(), 3u);

  // A request pending when the encoder is stopped does not restart the next one a second time.
  pedir(4500ms);
  video.stopEncoder();
  EXPECT_TRUE(fonte->ultimo()->parado);
  empurrar(im, 4600ms);
  empurrar(im, 4700ms);
  EXPECT_EQ(fonte->numIniciados(), 4u);
  EXPECT_TRUE(qualidade().empty());
}

struct CasoMortes {
  const char* nome;
  std::vector<Relogio::duration> mortes;  // when each dead encoder is found
  bool desliga;
};

void PrintTo(const CasoMortes& c, std::ostream* os) { *os << c.nome; }

class MortesDoCodificador : public VideoTeste, public ::testing::WithParamInterface<CasoMortes> {};

TEST_P(MortesDoCodificador, ReiniciaOuDesiste) {
  const CasoMortes& c = GetParam();
  teste::CapturaLog log;
  preparar();
  Imagem im(320, 200);
  empurrar(im, 0ms);
  for (const auto quando : c.mortes) {
    fonte->ultimo()->morto = true;
    empurrar(im, quando);
  }
  const std::size_t mortes = c.mortes.size();
  EXPECT_EQ(qualidade(), std::vector<std::string>(mortes, "codificador de video morreu"));
  const auto fim = c.mortes.back();
  if (!c.desliga) {
    EXPECT_EQ(fonte->numIniciados(), mortes + 1);
    EXPECT_TRUE(video.videoActive(true));
    EXPECT_TRUE(log.textos().empty());
    return;
  }
  EXPECT_EQ(fonte->numIniciados(), mortes);
  EXPECT_TRUE(fonte->ultimo()->parado);
  EXPECT_FALSE(video.videoActive(true));
  // Later images do nothing, and the fallback is said once.
  empurrar(im, fim + 1s);
  empurrar(im, fim + 2s);
  EXPECT_EQ(fonte->numIniciados(), mortes);
  EXPECT_EQ(qualidade().size(), mortes);
  EXPECT_EQ(log.textos(), std::vector<std::string>{"vídeo desativado após falhas repetidas — usando JPEG"});
}

INSTANTIATE_TEST_SUITE_P(
    Mortes, MortesDoCodificador,
    ::testing::Values(CasoMortes{"duasReiniciam", {1s, 2s}, false},
                      CasoMortes{"terceiraEm120sDesliga", {1s, 2s, 119s}, true},
                      CasoMortes{"espalhadasReiniciam", {1s, 60s, 121s}, false},
                      CasoMortes{"tresDentroDaJanelaMaisRecente", {1s, 60s, 121s, 150s}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(VideoTeste, ProgramaQueNaoIniciaDesligaOVideo) {
  teste::CapturaLog log;
  preparar();
  {
    std::lock_guard lk(fonte->mu);
    fonte->falhaIniciar = "ffmpeg ausente";
  }
  Imagem im(320, 200);
  empurrar(im, 0ms);
  EXPECT_FALSE(video.videoDisponivel);
  EXPECT_FALSE(video.videoActive(true));
  {
    std::lock_guard lk(fonte->mu);
    fonte->falhaIniciar.reset();
  }
  empurrar(im, 1s);
  EXPECT_EQ(fonte->numIniciados(), 0u);
  EXPECT_EQ(log.textos(), std::vector<std::string>{"não iniciou o ffmpeg: ffmpeg ausente"});
}

// fpsVideo 5: 200 ms per frame, with 10 ms of slack.
TEST_F(VideoTeste, TelaMudandoACincoQuadrosPorSegundo) {
  fps = 5;
  preparar();
  Imagem im(320, 200);
  for (const auto em : {0ms, 100ms, 189ms, 190ms, 300ms, 379ms, 381ms, 500ms, 570ms, 571ms}) {
    im.repintar();
    empurrar(im, em);
  }
  EXPECT_EQ(aceitos(), (std::vector<Relogio::duration>{0ms, 190ms, 381ms, 571ms}));
  EXPECT_EQ(fonte->numIniciados(), 1u);
}

struct CasoParada {
  const char* nome;
  bool repintarComoIgual;  // the pixels change but the caller says they did not: trusted
};

void PrintTo(const CasoParada& c, std::ostream* os) { *os << c.nome; }

class TelaParada : public VideoTeste, public ::testing::WithParamInterface<CasoParada> {};

// Every 100 ms the same picture: the full rate for the first 2 s of the encoder, then one per second.
TEST_P(TelaParada, UmQuadroPorSegundoDepoisDeDoisSegundos) {
  preparar();
  Imagem im(320, 200);
  for (int i = 0; i <= 50; ++i) {
    if (GetParam().repintarComoIgual) im.repintar();
    empurrar(im, i * 100ms, GetParam().repintarComoIgual && i > 0);
  }
  std::vector<Relogio::duration> esperado;
  for (int i = 0; i <= 20; ++i) esperado.push_back(i * 100ms);
  for (const auto s : {3s, 4s, 5s}) esperado.push_back(s);
  EXPECT_EQ(aceitos(), esperado);
}

INSTANTIATE_TEST_SUITE_P(Dicas, TelaParada,
                         ::testing::Values(CasoParada{"mesmosPixels", false}, CasoParada{"ditaIgual", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A picture unchanged for long, and the encoder restarts: its first 2 s run at the full rate.
TEST_F(VideoTeste, CodificadorNovoComecaNaTaxaCheia) {
  preparar();
  Imagem im(320, 200);
  for (const auto em : {0ms, 3000ms, 5000ms}) empurrar(im, em);
  pedir(5100ms);
  for (const auto em : {5200ms, 5300ms, 5400ms}) empurrar(im, em);
  EXPECT_EQ(fonte->numIniciados(), 2u);
  EXPECT_EQ(aceitos(), (std::vector<Relogio::duration>{0ms, 3000ms, 5000ms, 5200ms, 5300ms, 5400ms}));
}

TEST_F(VideoTeste, FilaCheiaPerdeOQuadroSemContarOTempo) {
  preparar();
  Imagem im(320, 200);
  empurrar(im, 0ms);
  fonte->ultimo()->cheio = true;
  im.repintar();
  empurrar(im, 60ms);  // refused by the full queue
  fonte->ultimo()->cheio = false;
  im.repintar();
  empurrar(im, 80ms);  // 80 ms after the last frame taken, not 20 ms after the refused one
  im.repintar();
  empurrar(im, 100ms);  // 20 ms after that one: throttled, not offered
  const auto q = fonte->quadros();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_FALSE(q[1].aceito);
  EXPECT_EQ(aceitos(), (std::vector<Relogio::duration>{0ms, 80ms}));
}

}  // namespace
}  // namespace quorva
