// Reply times of the ps, svc and dev requests on this machine: the table read through the Linux
// backend, converted to the panel's entries and written as the JSON text sent. svc runs against a
// private bus with the test stand-in of systemd serving 200 units (this machine runs no systemd).
// Medians: --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <string>

#include "platform/linux/posix/ferramentas_linux.h"
#include "platform/linux/posix/sistema_linux.h"
#include "support/dbus/barramento_teste.h"
#include "support/dbus/systemd_falso.h"
#include "systools/respostas.h"

namespace quorva {
namespace {

void responder(benchmark::State& estado, TabelaSistema tabela, const char* t) {
  SistemaLinux sistema;
  FerramentasLinux ferramentas(sistema);
  std::size_t itens = 0;
  for (auto _ : estado) {
    const auto resposta = responderTabela(ferramentas, tabela, t, 1);
    if (resposta["t"] != t) {
      estado.SkipWithError(resposta.dump().c_str());
      return;
    }
    itens = resposta["items"].size();
    benchmark::DoNotOptimize(resposta.dump());
  }
  estado.counters["itens"] = static_cast<double>(itens);
}

void BM_Ps(benchmark::State& estado) { responder(estado, TabelaSistema::processos, "ps"); }
void BM_Dev(benchmark::State& estado) { responder(estado, TabelaSistema::dispositivos, "dev"); }

void BM_Svc(benchmark::State& estado) {
  teste::BarramentoTeste barramento;
  teste::DadosSystemd dados;
  for (int i = 0; i < 200; ++i) {
    const std::string nome = "servico-" + std::to_string(i) + ".service";
    if (i % 4 != 3) dados.unidades.push_back({nome, "Serviço " + std::to_string(i), "loaded", "active", "running", 0});
    dados.arquivos.push_back({"/lib/systemd/system/" + nome, i % 2 ? "enabled" : "static"});
  }
  teste::SystemdFalso systemd(std::move(dados));
  responder(estado, TabelaSistema::servicos, "svc");
}

BENCHMARK(BM_Ps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Svc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dev)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorva
