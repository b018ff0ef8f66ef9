// The capture task as the agent runs it (MesaX11 on a private 1920x1080 Xvfb showing a desktop-like
// picture, one screen channel that takes everything with nothing queued), measured over a fixed
// window once it has settled:
//  - a static screen with one viewer and with none: the CPU share of the task's thread, in percent
//    of one core, and how many captures it made;
//  - a client repainting the whole screen 30 times a second at level 3 (quality mode 2): frames
//    sent per second and the thread's CPU share.
// Each case runs once per repetition (--benchmark_repetitions); the reported time is the window
// (the CPU column is the idle main thread's). The X server's own work (the XShm copies, DAMAGE) is
// not in these figures.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/tarefas.h"
#include "platform/area_transferencia.h"
#include "platform/injecao.h"
#include "platform/linux/x11/conexao_x11.h"
#include "platform/linux/x11/mesa_x11.h"
#include "quadro_sintetico.h"
#include "screen/captura_tela.h"
#include "screen/quadros.h"
#include "support/canal_quadros.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr int kLargura = bench::QuadroSintetico::kLargura;
constexpr int kAltura = bench::QuadroSintetico::kAltura;
// Two keep-alive intervals: a window that starts between two keep-alives holds exactly two.
constexpr auto kJanela = 2 * kIntervaloManter;
constexpr auto kPeriodoPintura = 33ms;
constexpr auto kLimiteAssentar = 20s;

template <class D>
double segundos(D d) {
  return std::chrono::duration<double>(d).count();
}

std::chrono::nanoseconds lerRelogio(clockid_t relogio) {
  timespec t{};
  clock_gettime(relogio, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The picture in a pixmap of the server's (the connection owns it).
Pixmap pixmapDe(Display* d, const ImagemTela& im) {
  const int tela = DefaultScreen(d);
  const Pixmap p = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(im.largura),
                                 static_cast<unsigned>(im.altura), static_cast<unsigned>(DefaultDepth(d, tela)));
  XImage x{};
  x.width = im.largura;
  x.height = im.altura;
  x.format = ZPixmap;
  // XPutImage only reads it.
  x.data = const_cast<char*>(reinterpret_cast<const char*>(im.pixels));
  x.byte_order = LSBFirst;
  x.bitmap_unit = 32;
  x.bitmap_bit_order = LSBFirst;
  x.bitmap_pad = 32;
  x.depth = 24;
  x.bytes_per_line = im.passo;
  x.bits_per_pixel = 32;
  x.red_mask = 0xff0000;
  x.green_mask = 0x00ff00;
  x.blue_mask = 0x0000ff;
  XInitImage(&x);
  XPutImage(d, p, DefaultGC(d, tela), &x, 0, 0, 0, 0, static_cast<unsigned>(im.largura),
            static_cast<unsigned>(im.altura));
  return p;
}

// The X server, its DISPLAY for the agent's own connections, and the desktop picture as the root
// window's background, which the server keeps while this connection lives.
struct Bancada {
  Bancada() : xvfb("1920x1080x24"), conexao(ConexaoX11::abrir(xvfb.display())) {
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    if (!conexao) throw std::runtime_error("sem conexão ao Xvfb");
    Display* d = conexao->display();
    const bench::QuadroSintetico fundo;
    const Pixmap p = pixmapDe(d, fundo.imagem());
    XSetWindowBackgroundPixmap(d, DefaultRootWindow(d), p);
    XFreePixmap(d, p);
    XClearWindow(d, DefaultRootWindow(d));
    if (const Erro e = conexao->sincronizar()) throw std::runtime_error(e->texto);
  }

  teste::Xvfb xvfb;
  std::unique_ptr<ConexaoX11> conexao;
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

// MesaX11 whose Capturas count the calls the task makes, and the unchanged answers among them.
class MesaContada final : public Mesa {
 public:
  std::unique_ptr<EstadoMesa> novoEstado() override { return x11_.novoEstado(); }
  std::unique_ptr<Captura> criarCaptura(EstadoMesa& estado) override {
    auto c = x11_.criarCaptura(estado);
    if (!c) return nullptr;
    return std::make_unique<Contada>(std::move(c), *this);
  }
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa& estado) override { return x11_.criarInjetor(estado); }
  std::unique_ptr<AreaTransferencia> criarAreaTransferencia(EstadoMesa& estado) override {
    return x11_.criarAreaTransferencia(estado);
  }

  std::atomic<std::int64_t> capturas{0};
  std::atomic<std::int64_t> inalteradas{0};

 private:
  class Contada final : public Captura {
   public:
    Contada(std::unique_ptr<Captura> c, MesaContada& m) : c_(std::move(c)), m_(m) {}
    std::string_view nome() const override { return c_->nome(); }
    std::vector<Retangulo> monitores() override { return c_->monitores(); }
    Retangulo primaria() override { return c_->primaria(); }
    ResultadoCaptura capturar(const Retangulo& r) override {
      ResultadoCaptura res = c_->capturar(r);
      m_.capturas += 1;
      if (res.status == StatusCaptura::inalterada) m_.inalteradas += 1;
      return res;
    }

   private:
    std::unique_ptr<Captura> c_;
    MesaContada& m_;
  };

  MesaX11 x11_;
};

// The CPU time of a kind of cycle (one that sent a frame, or one that did not) and how many.
struct Ciclos {
  std::atomic<std::int64_t> cpuNs{0};
  std::atomic<std::int64_t> n{0};
};

// What the task had done by one moment.
struct Amostra {
  Relogio::time_point quando;
  std::chrono::nanoseconds cpu{0};  // of the task's thread
  std::int64_t capturas = 0;
  std::int64_t inalteradas = 0;
  std::int64_t quadros = 0;
  std::int64_t cpuComQuadroNs = 0;
  std::int64_t ciclosComQuadro = 0;
  std::int64_t cpuSemQuadroNs = 0;
  std::int64_t ciclosSemQuadro = 0;
};

// One capture task on its own thread, with one viewer or none.
class Laco {
 public:
  Laco(bool comEspectador, std::int32_t modoQualidade)
      : canal_(comEspectador ? std::make_shared<teste::CanalQuadros>() : nullptr),
        ambiente_{mesa_, tela, [this](VarreduraAlvos& v) { varrer(v); }, [](std::string_view) {}, aviso_, video_} {
    tela.modoQualidade = modoQualidade;
    fio_ = std::jthread([this](std::stop_token parar) { captureLoop(parar, ambiente_); });
    relogioValido_ = pthread_getcpuclockid(fio_.native_handle(), &relogioCpu_) == 0;
  }

  bool relogioValido() const { return relogioValido_; }

  // Waits, cycle by cycle, until pronto() holds; false when it still does not after `limite`.
  template <class P>
  bool esperar(P pronto, std::chrono::seconds limite) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, limite, pronto);
  }

  std::int64_t ciclos() const { return ciclos_.load(); }

  Amostra amostra() const {
    return {Relogio::now(),           lerRelogio(relogioCpu_),     mesa_.capturas.load(),
            mesa_.inalteradas.load(), tela.quadrosEnviados.load(), comQuadro_.cpuNs.load(),
            comQuadro_.n.load(),      semQuadro_.cpuNs.load(),     semQuadro_.n.load()};
  }

  EstadoTela tela;

 private:
  // Called at the start of every cycle: what the previous one did is visible to esperar from here,
  // and its CPU time is put down by whether it sent a frame.
  void varrer(VarreduraAlvos& v) {
    const auto cpu = lerRelogio(CLOCK_THREAD_CPUTIME_ID);
    const std::int64_t quadros = tela.quadrosEnviados.load();
    if (ciclos_.load() > 0) {
      Ciclos& c = quadros != quadrosAntes_ ? comQuadro_ : semQuadro_;
      c.cpuNs += (cpu - cpuAntes_).count();
      c.n += 1;
    }
    cpuAntes_ = cpu;
    quadrosAntes_ = quadros;
    if (canal_) v.considerar(canal_, false);
    {
      std::lock_guard lk(mu_);
      ciclos_ += 1;
    }
    cv_.notify_all();
  }

  MesaContada mesa_;
  AvisoFalhaCaptura aviso_;
  std::shared_ptr<teste::CanalQuadros> canal_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<std::int64_t> ciclos_{0};
  // The loop thread's alone:
  std::chrono::nanoseconds cpuAntes_{0};
  std::int64_t quadrosAntes_ = 0;
  Ciclos comQuadro_;
  Ciclos semQuadro_;
  // Never set up: the loop measured is the JPEG one.
  std::atomic<std::int32_t> fpsVideo_{15};
  Video video_{fpsVideo_, [](std::string_view) {}};
  AmbienteCaptura ambiente_;
  clockid_t relogioCpu_{};
  bool relogioValido_ = false;
  std::jthread fio_;  // last: stopped and joined before the rest goes
};

// A client covering the screen with a window it repaints whole every kPeriodoPintura, alternating
// two desktop pictures with a different corner each time, so every paint changes the screen.
class Pintor {
 public:
  explicit Pintor(const std::string& display) : conexao_(ConexaoX11::abrir(display)) {
    if (!conexao_) throw std::runtime_error("sem conexão ao Xvfb");
    Display* d = conexao_->display();
    bench::QuadroSintetico q;
    quadros_[0] = pixmapDe(d, q.imagem());
    for (int i = 0; i < 30; ++i) q.mudar();
    quadros_[1] = pixmapDe(d, q.imagem());
    janela_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kLargura, kAltura, 0, 0, 0);
    XMapRaised(d, janela_);
    if (const Erro e = conexao_->sincronizar()) throw std::runtime_error(e->texto);
    inicio_ = Relogio::now();
    fio_ = std::jthread([this](std::stop_token parar) { pintar(parar); });
  }

  // Paints per second since it started.
  double porSegundo() const { return static_cast<double>(pinturas_.load()) / segundos(Relogio::now() - inicio_); }

 private:
  void pintar(std::stop_token parar) {
    Display* d = conexao_->display();
    const GC gc = DefaultGC(d, DefaultScreen(d));
    auto proximo = Relogio::now();
    for (std::uint32_t n = 0; !parar.stop_requested(); ++n) {
      XCopyArea(d, quadros_[n % 2], janela_, gc, 0, 0, kLargura, kAltura, 0, 0);
      XSetForeground(d, gc, n & 0xffffff);
      XFillRectangle(d, janela_, gc, 0, 0, 64, 64);
      XSync(d, False);
      pinturas_ += 1;
      // On schedule while the server keeps up; never a burst to catch up.
      proximo = std::max(proximo + kPeriodoPintura, Relogio::now());
      if (dormirOuParar(parar, std::chrono::ceil<std::chrono::milliseconds>(proximo - Relogio::now()))) return;
    }
  }

  // The window and pixmaps are the connection's: they go with it.
  std::unique_ptr<ConexaoX11> conexao_;
  Pixmap quadros_[2]{};
  Window janela_ = 0;
  Relogio::time_point inicio_;
  std::atomic<std::int64_t> pinturas_{0};
  std::jthread fio_;  // last: stopped and joined before the connection closes
};

// The window's figures as counters; the window is the iteration's time.
void registrar(benchmark::State& state, const Amostra& a, const Amostra& b) {
  const double s = segundos(b.quando - a.quando);
  state.SetIterationTime(s);
  state.counters["cpu_laco_pct"] = 100.0 * segundos(b.cpu - a.cpu) / s;
  state.counters["capturas_por_s"] = static_cast<double>(b.capturas - a.capturas) / s;
  state.counters["inalteradas_por_s"] = static_cast<double>(b.inalteradas - a.inalteradas) / s;
  state.counters["quadros_por_s"] = static_cast<double>(b.quadros - a.quadros) / s;
  if (b.ciclosComQuadro > a.ciclosComQuadro) {
    state.counters["cpu_ms_ciclo_com_quadro"] = 1e-6 * static_cast<double>(b.cpuComQuadroNs - a.cpuComQuadroNs) /
                                                static_cast<double>(b.ciclosComQuadro - a.ciclosComQuadro);
  }
  if (b.ciclosSemQuadro > a.ciclosSemQuadro) {
    state.counters["cpu_ms_ciclo_sem_quadro"] = 1e-6 * static_cast<double>(b.cpuSemQuadroNs - a.cpuSemQuadroNs) /
                                                static_cast<double>(b.ciclosSemQuadro - a.ciclosSemQuadro);
  }
}

// Runs the window on a settled task and records it; false (the state skipped) when it never settles.
template <class P>
bool medir(benchmark::State& state, Laco& laco, P assentado, std::chrono::milliseconds depois, Amostra& a, Amostra& b) {
  if (!laco.relogioValido()) {
    state.SkipWithError("sem relógio de CPU da tarefa");
    return false;
  }
  if (!laco.esperar(assentado, kLimiteAssentar)) {
    state.SkipWithError("a tarefa de captura não se assentou");
    return false;
  }
  std::this_thread::sleep_for(depois);
  a = laco.amostra();
  std::this_thread::sleep_for(kJanela);
  b = laco.amostra();
  registrar(state, a, b);
  return true;
}

// A static screen, one viewer: after the first frame and the sharper still one, the task only asks
// the server whether anything changed, ten times a second, and sends a keep-alive every 2 s.
void BM_TelaParadaUmEspectador(benchmark::State& state) {
  bancada();
  for (auto _ : state) {
    Laco laco(true, 0);
    Amostra a, b;
    // Half a keep-alive interval after the still image, so the window holds two keep-alives.
    if (!medir(
            state, laco, [&] { return laco.tela.quadrosEnviados.load() >= 2; }, kIntervaloManter / 2, a, b))
      break;
  }
}
BENCHMARK(BM_TelaParadaUmEspectador)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// No viewer: the task must not capture at all.
void BM_SemEspectador(benchmark::State& state) {
  bancada();
  for (auto _ : state) {
    Laco laco(false, 0);
    Amostra a, b;
    if (!medir(
            state, laco, [&] { return laco.ciclos() >= 2; }, 0ms, a, b))
      break;
    state.counters["capturas"] = static_cast<double>(b.capturas);
    state.counters["quadros"] = static_cast<double>(b.quadros);
  }
}
BENCHMARK(BM_SemEspectador)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole screen repainted 30 times a second, level 3: every cycle captures and sends a frame.
void BM_TelaMudandoNivel3(benchmark::State& state) {
  Bancada& banco = bancada();
  for (auto _ : state) {
    Pintor pintor(banco.xvfb.display());
    Laco laco(true, 2);
    Amostra a, b;
    if (!medir(
            state, laco, [&] { return laco.tela.nivelAtual.load() == 3; }, 0ms, a, b))
      break;
    if (b.quadros == a.quadros) {
      state.SkipWithError("nenhum quadro enviado");
      break;
    }
    state.counters["nivel"] = laco.tela.nivelAtual.load();
    state.counters["pinturas_por_s"] = pintor.porSegundo();
  }
}
BENCHMARK(BM_TelaMudandoNivel3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
