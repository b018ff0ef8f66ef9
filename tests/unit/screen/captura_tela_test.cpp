/*
 * Tests screen capture: choosing a monitor rectangle by index (currentRect), falling back to the
 * source's primary display (captureRect), picking JPEG viewers by send-queue level
 * (VarreduraAlvos), and captureLoop itself driven by fake screens, channels and encoders. The
 * LacoCapturaTeste fixture builds an AmbienteCaptura whose scan callback offers each registered
 * channel, and whose quality-log callback collects lines and wakes cv. Configure fakes and add
 * channels before iniciar. Run parar, which requests stop and joins, before reading estado or the
 * fakes.
 */
#include "screen/captura_tela.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "support/canal_quadros.h"
#include "support/captura_falsa.h"
#include "support/captura_log.h"
#include "support/codificador_falso.h"
#include "support/plataforma_falsa.h"
#include "support/quadros_teste.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// The cases fix the rules. Index 0 or 1 picks that monitor. An out-of-range index (2, 99) picks
// monitor 0 and rewrites the index to 0. Index -1 gives the union of all monitors: {0,0,1920,1080}
// with {1920,-200,3200,824} gives {0,-200,3200,1080}. An empty list gives an empty rectangle and
// leaves the index as it was.
TEST(CurrentRect, EscolheOMonitor) {
  const std::vector<Retangulo> dois{{0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
  struct Caso {
    std::vector<Retangulo> monitores;
    std::int32_t monitorAtual;
    Retangulo esperado;
    std::int32_t depois;
  };
  for (const Caso& c : {Caso{dois, 0, dois[0], 0}, Caso{dois, 1, dois[1], 1}, Caso{dois, 2, dois[0], 0},
                        Caso{dois, 99, dois[0], 0}, Caso{dois, -1, {0, -200, 3200, 1080}, -1},
                        Caso{{}, 1, {}, 1}, Caso{{}, -1, {}, -1}}) {
    // Atomic and passed by reference, because currentRect may store a corrected index back into
    // it.
    std::atomic<std::int32_t> atual{c.monitorAtual};
    EXPECT_EQ(currentRect(c.monitores, atual), c.esperado) << c.monitorAtual;
    EXPECT_EQ(atual.load(), c.depois) << c.monitorAtual;
  }
}

// The fake has one monitor and a separate primary display {0,0,250,150}, so each result shows
// which of the two was captured.
TEST(CaptureRect, SemRetanguloOuComFalhaUsaAPrimariaDaOrigem) {
  teste::TelaFalsa tela(300, 200);
  tela.definirMonitores({{100, 0, 300, 200}}, {0, 0, 250, 150});
  auto captura = tela.criarCaptura();
  EstadoTela estado;
  estado.definirRetanguloCapturado({1, 2, 3, 4});

  // A given rectangle is captured and returned as is.
  auto c = captureRect(*captura, {100, 0, 300, 200}, estado);
  EXPECT_EQ(c.resultado.status, StatusCaptura::ok);
  EXPECT_EQ(c.retangulo, (Retangulo{100, 0, 300, 200}));
  EXPECT_EQ(estado.retanguloCapturado(), (Retangulo{1, 2, 3, 4}));  // the loop stores it, not captureRect

  // An empty rectangle captures the source's primary (width 250), returns an empty rectangle and
  // clears the stored one.
  c = captureRect(*captura, {}, estado);
  EXPECT_EQ(c.resultado.status, StatusCaptura::ok);
  EXPECT_EQ(c.resultado.imagem.largura, 250);
  EXPECT_EQ(c.retangulo, Retangulo{});
  EXPECT_EQ(estado.retanguloCapturado(), Retangulo{});
  EXPECT_EQ(tela.pedidos().back(), (Retangulo{0, 0, 250, 150}));

  // Set again so the clearing after a failure can be seen.
  estado.definirRetanguloCapturado({1, 2, 3, 4});
  // The fake's next capture returns erro. The fallback to the primary still yields ok, with an
  // empty rectangle.
  tela.roteirizar({StatusCaptura::erro});
  c = captureRect(*captura, {100, 0, 300, 200}, estado);
  EXPECT_EQ(c.resultado.status, StatusCaptura::ok);
  EXPECT_EQ(c.retangulo, Retangulo{});
  EXPECT_EQ(estado.retanguloCapturado(), Retangulo{});

  // reiniciar is passed back to the caller without any fallback.
  tela.roteirizar({StatusCaptura::reiniciar});
  EXPECT_EQ(captureRect(*captura, {100, 0, 300, 200}, estado).resultado.status, StatusCaptura::reiniciar);

  // With neither monitors nor a primary size, captureRect itself fails, with this message.
  tela.definirMonitores({}, {});
  c = captureRect(*captura, {}, estado);
  EXPECT_EQ(c.resultado.status, StatusCaptura::erro);
  EXPECT_EQ(c.resultado.erro, "tamanho da tela indisponível");
}

// A null channel, a closed one and one in video mode are all skipped. An open JPEG channel becomes
// a target only below 614400 queued bytes, and targets keep the order they were offered in. fila()
// reports 614400, the highest queue among the considered open JPEG channels; the closed 900000 and
// video-mode 800000 channels do not raise it.
TEST(VarreduraAlvos, VisualizadoresJpegEFila) {
  auto canal = [](std::uint64_t fila, bool aberto = true) {
    auto c = std::make_shared<teste::CanalQuadros>();
    c->fila = fila;
    c->aberto = aberto;
    return c;
  };
  auto cheio = canal(614400);
  auto quase = canal(614399);
  auto livre = canal(10);
  VarreduraAlvos v;
  v.considerar(nullptr, false);
  v.considerar(canal(900000, false), false);  // closed
  v.considerar(canal(800000), true);          // video mode
  v.considerar(livre, false);
  v.considerar(cheio, false);
  v.considerar(quase, false);
  EXPECT_EQ(v.alvos(), (std::vector<std::shared_ptr<CanalDados>>{livre, quase}));
  EXPECT_EQ(v.fila(), 614400u);  // the skipped viewer still counts for the level
}

class LacoCapturaTeste : public ::testing::Test {
 protected:
  // The loop's captures come from tela unless a test replaces fabricaCaptura before iniciar.
  LacoCapturaTeste() { mesa.fabricaCaptura = [this] { return tela.criarCaptura(); }; }

  void iniciar() {
    // The loop gets the jthread's stop token and runs until parar.
    laco = std::jthread([this](std::stop_token parar) { captureLoop(parar, ambiente); });
  }
  void parar() {
    // Joining makes every later read of estado, channels or fakes happen after the loop has
    // finished.
    laco.request_stop();
    laco.join();
  }
  // With one viewer c, runs the loop until c has n frames (false when they do not come), then stops it.
  bool rodarAteQuadros(const std::shared_ptr<teste::CanalQuadros>& c, std::size_t n) {
    adicionarCanal(c);
    iniciar();
    const bool chegaram = esperarQuadros(*c, n);
    parar();
    return chegaram;
  }
  void adicionarCanal(const std::shared_ptr<teste::CanalQuadros>& c) {
    std::lock_guard lk(mu);
    canais.push_back(c);
  }
  // Waits up to limite on cv, which the quality-log callback signals after each line.
  bool esperarLinhas(std::size_t n, std::chrono::milliseconds limite = 10s) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, limite, [&] { return linhas.size() >= n; });
  }
  std::vector<std::string> linhasQualidade() {
    std::lock_guard lk(mu);
    return linhas;
  }
  // Complete frames received so far on c.
  static std::vector<teste::QuadroRemontado> quadros(const teste::CanalQuadros& c) {
    std::string erro;
    auto q = teste::remontar(c.mensagens(), erro);
    EXPECT_EQ(erro, "");
    return q;
  }
  // Re-runs the reassembly on each change of c's messages until n whole frames exist or limite
  // passes.
  static bool esperarQuadros(const teste::CanalQuadros& c, std::size_t n, std::chrono::milliseconds limite = 10s) {
    return c.esperar(
        [&](const std::vector<std::vector<std::uint8_t>>& m) {
          std::string erro;
          return teste::remontar(m, erro).size() >= n;
        },
        limite);
  }

  teste::TelaFalsa tela{320, 200};
  teste::MesaFalsa mesa;
  EstadoTela estado;
  AvisoFalhaCaptura aviso;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::shared_ptr<teste::CanalQuadros>> canais;  // mu
  bool forcar = false;                                       // mu
  bool comTrilha = false;                                    // mu
  std::vector<std::string> linhas;                           // mu
  std::atomic<std::int32_t> fpsVideo{15};
  Video video{fpsVideo, [](std::string_view) {}};
  // The scan offers every channel as non-video. std::exchange makes a forced send apply to one
  // scan only. The scan also reports whether a video track exists.
  AmbienteCaptura ambiente{mesa, estado,
                           [this](VarreduraAlvos& v) {
                             std::lock_guard lk(mu);
                             for (const auto& c : canais) v.considerar(c, false);
                             v.definirForcar(std::exchange(forcar, false));
                             v.notarTrilha(comTrilha);
                           },
                           [this](std::string_view linha) {
                             std::lock_guard lk(mu);
                             linhas.emplace_back(linha);
                             cv.notify_all();
                           },
                           aviso, video};
  std::jthread laco;  // last: stopped before what it uses goes
};

// Frames are numbered from 1, and every viewer gets identical JPEG bytes. The image is baseline
// (not progressive) and close to the fake screen.
TEST_F(LacoCapturaTeste, QuadroChegaEmPedacosEDecodificaNaFigura) {
  auto a = std::make_shared<teste::CanalQuadros>();
  auto b = std::make_shared<teste::CanalQuadros>();
  adicionarCanal(a);
  adicionarCanal(b);
  iniciar();
  // Waits on b, the second viewer; the size check below then confirms a got the same frames.
  ASSERT_TRUE(esperarQuadros(*b, 1));
  parar();
  const auto qa = quadros(*a);
  const auto qb = quadros(*b);
  ASSERT_FALSE(qa.empty());
  EXPECT_EQ(qa[0].numero, 1u);
  // The same bytes to every viewer.
  ASSERT_EQ(qa.size(), qb.size());
  EXPECT_EQ(qa[0].jpeg, qb[0].jpeg);
  auto im = teste::decodificarJpeg(qa[0].jpeg);
  ASSERT_TRUE(im);
  EXPECT_FALSE(im->progressivo);
  EXPECT_LT(teste::diferencaMedia(*im, tela, {0, 0, 320, 200}), 4.0);
  // The loop records the rectangle it captured: here the whole 320×200 fake screen.
  EXPECT_EQ(estado.retanguloCapturado(), (Retangulo{0, 0, 320, 200}));
  std::int64_t bytes = 0;
  // Each frame is counted once in quadrosEnviados, but its bytes count once per viewer, hence ×2
  // for a and b.
  for (const auto& q : qa) bytes += static_cast<std::int64_t>(q.jpeg.size()) * 2;
  EXPECT_EQ(estado.quadrosEnviados.load(), static_cast<std::int64_t>(qa.size()));
  EXPECT_EQ(estado.bytesEnviados.load(), bytes);
}

// Wider than level 1: scaled to 1280 for the changing screen, then the still refinement at full
// size once the screen has not changed for 400 ms, the capture reporting it unchanged.
TEST_F(LacoCapturaTeste, EscalaNoNivelERefinaEmTamanhoCheio) {
  teste::TelaFalsa larga(2000, 1000);
  mesa.fabricaCaptura = [&] { return larga.criarCaptura(); };
  // The fake reports every capture as unchanged, which is what lets the refinement follow the
  // first frame.
  larga.informarInalterada(true);
  auto c = std::make_shared<teste::CanalQuadros>();
  ASSERT_TRUE(rodarAteQuadros(c, 2));
  const auto q = quadros(*c);
  auto primeiro = teste::decodificarJpeg(q[0].jpeg);
  auto refinado = teste::decodificarJpeg(q[1].jpeg);
  ASSERT_TRUE(primeiro && refinado);
  // A 2000×1000 screen scaled to width 1280 keeps its 2:1 ratio, giving a height of 640.
  EXPECT_EQ(std::make_pair(primeiro->largura, primeiro->altura), std::make_pair(1280, 640));
  EXPECT_EQ(q[1].numero, 2u);
  EXPECT_LT(teste::diferencaMedia(*refinado, larga, {0, 0, 2000, 1000}), 3.0);
  // The full-size refinement is larger than the scaled first frame.
  EXPECT_GT(q[1].jpeg.size(), q[0].jpeg.size());
}

struct CasoNivel {
  const char* nome;
  std::int32_t modo;
  std::uint64_t fila;
  std::string linha;
  std::int32_t nivel;  // in force after a few cycles
};

// Makes gtest print the case by name.
void PrintTo(const CasoNivel& c, std::ostream* os) { *os << c.nome; }

class NivelDoLaco : public LacoCapturaTeste, public ::testing::WithParamInterface<CasoNivel> {};

// Exactly one quality line must appear: the change from -1 to the level in force. The five capture
// requests prove several cycles ran without a further change.
TEST_P(NivelDoLaco, PrimeiraLinhaENivelEmVigor) {
  const CasoNivel& caso = GetParam();
  estado.modoQualidade = caso.modo;
  auto c = std::make_shared<teste::CanalQuadros>();
  c->fila = caso.fila;
  adicionarCanal(c);
  iniciar();
  ASSERT_TRUE(esperarLinhas(1));
  ASSERT_TRUE(tela.esperarPedidos(5, 10s));
  parar();
  EXPECT_EQ(linhasQualidade(), std::vector<std::string>{caso.linha});
  EXPECT_EQ(estado.nivelAtual.load(), caso.nivel);
}

// Mode 0 picks level 1 with an empty queue, but 0 with a 500000-byte queue (logged as 500000/1024
// = 488 KB). Modes 1 and 2 fix levels 0 and 2 whatever the queue.
INSTANTIATE_TEST_SUITE_P(
    Modos, NivelDoLaco,
    ::testing::Values(CasoNivel{"modo0", 0, 0, "jpeg: nivel -1 -> 1 (fila de envio 0 KB)", 1},
                      CasoNivel{"modo1", 1, 0, "jpeg: nivel -1 -> 0 (fila de envio 0 KB)", 0},
                      CasoNivel{"modo2", 2, 0, "jpeg: nivel -1 -> 2 (fila de envio 0 KB)", 2},
                      CasoNivel{"modo0FilaCheia", 0, 500000, "jpeg: nivel -1 -> 0 (fila de envio 488 KB)", 0},
                      CasoNivel{"modo2FilaCheia", 2, 500000, "jpeg: nivel -1 -> 2 (fila de envio 488 KB)", 2}),
    [](const auto& info) { return std::string(info.param.nome); });

// Video for a session and no JPEG viewer: the images go to the encoder, which stops with the task.
TEST_F(LacoCapturaTeste, VideoSemVisualizadorJpegEmpurraImagensEParaNoFim) {
  // The fake encoder source reports into this shared state, which the test keeps reading after the
  // loop ends.
  auto fonte = std::make_shared<teste::FonteCodificadorFalsa::Estado>();
  video.initVideo(std::make_unique<teste::FonteCodificadorFalsa>(fonte),
                  []() -> Resultado<std::unique_ptr<TrilhaVideo>> { return std::make_unique<TrilhaVideo>(); });
  // Blocks until videoDisponivel turns true, so the loop finds video ready when it starts.
  video.videoDisponivel.wait(false);
  {
    std::lock_guard lk(mu);
    // Makes the scan report a track. With no JPEG viewer, that sends images to the encoder.
    comTrilha = true;
  }
  iniciar();
  // At least three images were offered while the loop ran.
  ASSERT_TRUE(fonte->esperar([&] { return fonte->oferecidos.size() >= 3; }));
  const auto codificador = fonte->ultimo();
  EXPECT_FALSE(codificador->parado);
  parar();
  // Stopping the loop stops the encoder and then destroys it.
  EXPECT_TRUE(codificador->parado);
  EXPECT_TRUE(codificador->destruido);
  EXPECT_EQ(fonte->numIniciados(), 1u);
  // Source and output sizes are both 320×200, so no scaling was applied.
  EXPECT_EQ((std::array<int, 4>{codificador->srcW, codificador->srcH, codificador->w, codificador->h}),
            (std::array<int, 4>{320, 200, 320, 200}));
  // Nothing was counted as a JPEG frame.
  EXPECT_EQ(estado.quadrosEnviados.load(), 0);
}

TEST_F(LacoCapturaTeste, FalhaDeCapturaRegistradaUmaVezEDepoisSegue) {
  teste::CapturaLog log;
  // Three cycles fail: the monitor and then the primary display each time.
  tela.roteirizar(std::vector<StatusCaptura>(6, StatusCaptura::erro), "sem tela");
  // A rectangle to be replaced once a capture succeeds.
  estado.definirRetanguloCapturado({1, 1, 2, 2});
  auto c = std::make_shared<teste::CanalQuadros>();
  ASSERT_TRUE(rodarAteQuadros(c, 1));
  // Six scripted failures plus at least one successful capture.
  EXPECT_GE(tela.pedidos().size(), 7u);
  const auto textos = log.textos();
  // The repeated failure is logged only once.
  EXPECT_EQ(std::count(textos.begin(), textos.end(), "captura de tela falhou: sem tela"), 1) << ::testing::PrintToString(textos);
  EXPECT_EQ(quadros(*c)[0].numero, 1u);
  // After recovery, the recorded rectangle is the whole fake screen.
  EXPECT_EQ(estado.retanguloCapturado(), (Retangulo{0, 0, 320, 200}));
}

TEST_F(LacoCapturaTeste, ReiniciarFazNovaCapturaNoMesmoCiclo) {
  // The first capture asks for a restart.
  tela.roteirizar({StatusCaptura::reiniciar});
  auto c = std::make_shared<teste::CanalQuadros>();
  ASSERT_TRUE(rodarAteQuadros(c, 1));
  // The capture object was recreated once, and the same rectangle was asked again at once. The
  // first frame still being number 1 shows no frame was sent for the restarted attempt.
  EXPECT_EQ(tela.criadas(), 2);
  const auto pedidos = tela.pedidos();
  ASSERT_GE(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0], pedidos[1]);
  EXPECT_EQ(quadros(*c)[0].numero, 1u);
}

struct CasoMonitor {
  const char* nome;
  std::vector<Retangulo> monitores;
  std::int32_t monitorAtual;
  Retangulo capturado;   // asked of the capture
  Retangulo registrado;  // retanguloCapturado afterwards
  std::int32_t depois;   // monitorAtual afterwards
};

void PrintTo(const CasoMonitor& c, std::ostream* os) { *os << c.nome; }

class MonitorDoLaco : public LacoCapturaTeste, public ::testing::WithParamInterface<CasoMonitor> {};

TEST_P(MonitorDoLaco, CapturaOEscolhido) {
  const CasoMonitor& caso = GetParam();
  // 400×100 split into two 200×100 monitors. The primary is set to the left half.
  teste::TelaFalsa dupla(400, 100);
  mesa.fabricaCaptura = [&] { return dupla.criarCaptura(); };
  dupla.definirMonitores(caso.monitores, {0, 0, 200, 100});
  estado.monitorAtual = caso.monitorAtual;
  // A rectangle to see overwritten.
  estado.definirRetanguloCapturado({7, 7, 8, 8});
  auto c = std::make_shared<teste::CanalQuadros>();
  ASSERT_TRUE(rodarAteQuadros(c, 1));
  EXPECT_EQ(dupla.pedidos().front(), caso.capturado);
  EXPECT_EQ(estado.retanguloCapturado(), caso.registrado);
  EXPECT_EQ(estado.monitorAtual.load(), caso.depois);
  auto im = teste::decodificarJpeg(quadros(*c)[0].jpeg);
  ASSERT_TRUE(im);
  // The image matches the region actually asked for.
  EXPECT_LT(teste::diferencaMedia(*im, dupla, caso.capturado), 4.0);
}

const std::vector<Retangulo> kDois{{0, 0, 200, 100}, {200, 0, 400, 100}};

// Index 2 is out of range: it falls back to monitor 0 and the index is reset. Index -1 captures
// the union {0,0,400,100}. Without monitors, the primary is captured but an empty rectangle is
// recorded, and the index stays 0.
INSTANTIATE_TEST_SUITE_P(
    Monitores, MonitorDoLaco,
    ::testing::Values(CasoMonitor{"segundo", kDois, 1, kDois[1], kDois[1], 1},
                      CasoMonitor{"indiceAlemVoltaAo0", kDois, 2, kDois[0], kDois[0], 0},
                      CasoMonitor{"todos", kDois, -1, {0, 0, 400, 100}, {0, 0, 400, 100}, -1},
                      CasoMonitor{"semMonitorPrimariaDaOrigem", {}, 0, {0, 0, 200, 100}, {}, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
