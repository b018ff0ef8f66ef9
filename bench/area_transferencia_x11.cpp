// The X11 clipboard against a real peer (xclip) on a private Xvfb, as the desktop task uses it
// (MesaX11's AreaTransferencia):
//  - GravarEXclipLe: gravarTexto, then `xclip -o` reads the whole text and ends (the time includes
//    starting xclip, which is most of it for the short text);
//  - LerDoXclip: xclip owns the text, lerTexto reads it.
// Each for a short text and for 1 MB, which travels by INCR both ways. cpu_ms is this process's
// processor time per iteration (the clipboard's loop thread and the caller; xclip and the X server
// are not in it). Run with --benchmark_repetitions to get medians.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/area_transferencia.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/mesa_x11.h"
#include "platform/linux/posix/processos_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/processo_teste.h"
#include "support/xvfb.h"
#include "unit/platform/x11/cliente_selecao.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

std::string texto(std::size_t n) {
  std::string t(n, ' ');
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<char>('a' + i % 26);
  return t;
}

double cpuProcessoMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Per iteration, averaged over the run.
void contarCpu(benchmark::State& state, double inicioMs) {
  state.counters["cpu_ms"] = benchmark::Counter((cpuProcessoMs() - inicioMs) / static_cast<double>(state.iterations()));
}

struct Ambiente {
  teste::Xvfb servidor{"320x240x24"};
  teste::PastaTemporaria pasta;
  MesaX11 mesa{pasta / "bloqueio"};
  EstadoMesaX11 estado{OrigemSessaoX11::soDisplay(servidor.display())};
  std::unique_ptr<AreaTransferencia> area;

  Ambiente() {
    estado.attach();
    area = mesa.criarAreaTransferencia(estado);
    if (!area) throw std::runtime_error("sem área de transferência");
  }
};

void GravarEXclipLe(benchmark::State& state) {
  Ambiente a;
  const std::string t = texto(static_cast<std::size_t>(state.range(0)));
  ProcessosLinux processos;
  PedidoProcesso p;
  p.argv = {"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"};
  p.ambiente = {"DISPLAY=" + a.servidor.display()};
  p.limite = 10s;
  const double cpu = cpuProcessoMs();
  for (auto _ : state) {
    if (a.area->gravarTexto(t)) throw std::runtime_error("gravarTexto falhou");
    auto r = processos.executar(p);
    if (!r || r->codigo != 0 || r->saida.size() != t.size()) throw std::runtime_error("xclip -o não leu o texto");
  }
  contarCpu(state, cpu);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void LerDoXclip(benchmark::State& state) {
  Ambiente a;
  const std::string t = texto(static_cast<std::size_t>(state.range(0)));
  teste::escreverArquivo(a.pasta / "entrada", t);
  teste::ClienteSelecao cliente(a.servidor.display());
  cliente.esquecerMudancas();
  teste::ProcessoTeste xclip({"env", "DISPLAY=" + a.servidor.display(), "xclip", "-quiet", "-selection", "clipboard",
                              (a.pasta / "entrada").string()},
                             a.pasta / "xclip.log");
  if (!cliente.esperarDono()) throw std::runtime_error("xclip não assumiu a área de transferência");
  const double cpu = cpuProcessoMs();
  for (auto _ : state) {
    auto r = a.area->lerTexto();
    if (!r || r->size() != t.size()) throw std::runtime_error("lerTexto não leu o texto");
  }
  contarCpu(state, cpu);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(GravarEXclipLe)->Arg(20)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LerDoXclip)->Arg(20)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorva
