// A 1 MiB control text between two in-process peers (the agent's adapter and a console-side
// webrtcbin): from the first byte handed over until the other side holds the whole text. Sending:
// the agent's enviarTexto cuts it into 64 KiB messages. Receiving: the console sends it whole
// (webrtcbin then hands it over in pieces) or cut as the browser console does, and the agent joins
// it back with the control channel's RemontagemCtl.
#include <benchmark/benchmark.h>

#include <array>
#include <future>
#include <mutex>

#include "base/utf8.h"
#include "session/remontagem_ctl.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/lado_agente.h"
#include "support/rtc/negociacao.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// The JSON of a clipboard text of 1 MiB in 1- to 4-byte characters.
std::string textoDe1MiB() {
  std::string texto;
  for (std::size_t k = 0; texto.size() + 4 <= 1048576; ++k) texto += std::array{"a", "ç", "€", "😀"}[k % 4];
  texto.resize(1048576, 'a');
  return R"({"t":"cbt","text":")" + texto + "\"}";
}

struct Par {
  teste::ConsoleWebrtc console;
  teste::LadoAgente agente;
  bool ok = false;

  explicit Par(teste::ConsoleWebrtc::Opcoes opcoes) : console(std::move(opcoes)) {
    ok = teste::negociar(console, *agente.pc) && agente.aguardarEvento("aberto c") && console.aguardarAberto("c");
  }
};

void BM_EnviarTexto1MiB(benchmark::State& state) {
  Par par({});
  if (!par.ok) {
    state.SkipWithError("canais não abriram");
    return;
  }
  const std::string texto = textoDe1MiB();
  const auto canal = par.agente.canal("c");
  std::size_t recebidas = 0;
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    if (canal->enviarTexto(texto)) {
      state.SkipWithError("envio falhou");
      return;
    }
    std::size_t bytes = 0;
    while (bytes < texto.size()) {
      const auto todas = par.console.aguardarMensagens("c", recebidas + 1, 10s);
      if (todas.size() <= recebidas) {
        state.SkipWithError("o texto não chegou");
        return;
      }
      for (; recebidas < todas.size(); ++recebidas) bytes += std::get<std::string>(todas[recebidas]).size();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texto.size()));
}
BENCHMARK(BM_EnviarTexto1MiB)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Arg 0: one message, cut by webrtcbin on arrival; 1: cut by the console into 64 KiB messages.
void BM_ReceberTexto1MiB(benchmark::State& state) {
  const bool cortadoPeloConsole = state.range(0) == 1;
  // Before the connection: its callback uses them until it closes.
  std::mutex mu;
  std::promise<std::size_t>* chegou = nullptr;
  teste::ConsoleWebrtc::Opcoes opcoes;
  if (!cortadoPeloConsole) opcoes.maxMensagem = 8 * 1024 * 1024;
  Par par(std::move(opcoes));
  if (!par.ok) {
    state.SkipWithError("canais não abriram");
    return;
  }
  const std::string texto = textoDe1MiB();
  std::vector<std::string> pedacos;
  for (std::string_view resto = texto; !resto.empty();) {
    const std::size_t n = cortadoPeloConsole ? corteUtf8(resto, 65536) : resto.size();
    pedacos.emplace_back(resto.substr(0, n));
    resto.remove_prefix(n);
  }
  auto remontagem = std::make_shared<RemontagemCtl>();
  par.agente.canal("c")->aoTexto([&, remontagem](std::string_view pedaco) {
    remontagem->receber(pedaco, [&](std::string_view t) {
      std::lock_guard l(mu);
      if (chegou != nullptr) chegou->set_value(t.size());
      chegou = nullptr;
    });
  });
  for (auto _ : state) {
    std::promise<std::size_t> inteiro;
    auto futuro = inteiro.get_future();
    {
      std::lock_guard l(mu);
      chegou = &inteiro;
    }
    const auto inicio = std::chrono::steady_clock::now();
    for (const auto& p : pedacos) par.console.enviarTexto("c", p);
    if (futuro.wait_for(10s) != std::future_status::ready || futuro.get() != texto.size()) {
      state.SkipWithError("o texto não chegou inteiro");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texto.size()));
}
BENCHMARK(BM_ReceberTexto1MiB)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
