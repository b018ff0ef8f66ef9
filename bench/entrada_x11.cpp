// Latency of input injection on X11: from an injected record to a client of the X server receiving
// the event it makes, on a private Xvfb. Each iteration waits for its event; the median is reported
// as the counter mediana_us (the mean, skewed by scheduling hiccups, is Google Benchmark's own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/linux/x11/conexao_x11.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/injetor_x11.h"
#include "support/pasta_temporaria.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

// The X server, the injector's thread state and a client window under the pointer's path.
struct Bancada {
  Bancada() : xvfb("1280x800x24") {
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    estado.attach();
    injetor = std::make_unique<InjetorX11>(estado, pasta / "bloqueio");
    cliente = ConexaoX11::abrir(xvfb.display());
    Display* d = cliente->display();
    janela = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 800, 0, 0, 0);
    XSelectInput(d, janela, PointerMotionMask | KeyPressMask | StructureNotifyMask);
    XMapRaised(d, janela);
    esperar(MapNotify);
    XSetInputFocus(d, janela, RevertToParent, CurrentTime);
    XSync(d, False);
  }

  // Waits for the next event of this type on the client; false after a second without it.
  bool esperar(int tipo) {
    Display* d = cliente->display();
    for (;;) {
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
        if (ev.type == tipo) return true;
      }
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
    }
  }

  teste::PastaTemporaria pasta;
  teste::Xvfb xvfb;
  EstadoMesaX11 estado;
  std::unique_ptr<InjetorX11> injetor;
  std::unique_ptr<ConexaoX11> cliente;
  unsigned long janela = 0;
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

template <class Injetar>
void medir(benchmark::State& state, int tipo, Injetar injetar) {
  Bancada& b = bancada();
  std::vector<double> amostras;
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto t0 = Relogio::now();
    injetar(b, i++);
    if (!b.esperar(tipo)) {
      state.SkipWithError("o evento não chegou ao cliente");
      return;
    }
    amostras.push_back(std::chrono::duration<double, std::micro>(Relogio::now() - t0).count());
  }
  if (amostras.empty()) return;
  std::nth_element(amostras.begin(), amostras.begin() + static_cast<std::ptrdiff_t>(amostras.size() / 2), amostras.end());
  state.counters["mediana_us"] = amostras[amostras.size() / 2];
}

// An absolute move to the other half of the screen, seen as MotionNotify.
void BM_movimentoAteMotionNotify(benchmark::State& state) {
  medir(state, MotionNotify, [](Bancada& b, std::int64_t i) {
    const std::int32_t x = i % 2 ? 16000 : 48000;
    b.injetor->enviarMouse({kMouseMove | kMouseAbsolute | kMouseVirtualDesk, x, 30000, 0});
  });
}
BENCHMARK(BM_movimentoAteMotionNotify)->Unit(benchmark::kMicrosecond);

// A character on the layout's unshifted level: press and release, the press seen as KeyPress.
void BM_teclaDoLayoutAteKeyPress(benchmark::State& state) {
  medir(state, KeyPress, [](Bancada& b, std::int64_t) {
    b.injetor->enviarTeclado({0, u'a', kKeyUnicode});
    b.injetor->enviarTeclado({0, u'a', kKeyUnicode | kKeyUp});
  });
}
BENCHMARK(BM_teclaDoLayoutAteKeyPress)->Unit(benchmark::kMicrosecond);

// Characters the layout lacks, more of them than there are borrowed keycodes: every press maps a
// keycode anew (the worst case).
void BM_caractereEmprestadoAteKeyPress(benchmark::State& state) {
  medir(state, KeyPress, [](Bancada& b, std::int64_t i) {
    const auto c = static_cast<std::uint16_t>(0x0410 + i % 32);  // Cyrillic capitals
    b.injetor->enviarTeclado({0, c, kKeyUnicode});
    b.injetor->enviarTeclado({0, c, kKeyUnicode | kKeyUp});
  });
}
BENCHMARK(BM_caractereEmprestadoAteKeyPress)->Unit(benchmark::kMicrosecond);

// The same character again: its borrowed keycode is kept, no new mapping.
void BM_caractereEmprestadoRepetidoAteKeyPress(benchmark::State& state) {
  medir(state, KeyPress, [](Bancada& b, std::int64_t) {
    b.injetor->enviarTeclado({0, u'€', kKeyUnicode});
    b.injetor->enviarTeclado({0, u'€', kKeyUnicode | kKeyUp});
  });
}
BENCHMARK(BM_caractereEmprestadoRepetidoAteKeyPress)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorva
