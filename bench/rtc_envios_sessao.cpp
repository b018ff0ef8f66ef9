// Uploads through real sessions (the sessions service, each session with a console-side webrtcbin):
// what a flood of puts costs the agent in descriptors and memory with every session at its cap of
// open uploads, and how the control channel answers while a resumed upload's pe reads a large file
// back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config.h"
#include "core/estado.h"
#include "core/valores_iniciais.h"
#include "files/politica.h"
#include "platform/linux/posix/disco_linux.h"
#include "screen/video.h"
#include "session/servico_sessoes.h"
#include "medidas_processo.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/rtc/console_webrtc.h"

namespace quorva {
namespace {

using namespace bench;

using namespace std::chrono_literals;
using nlohmann::json;

// The sessions service over the test platform and the Linux disk, as the session tests build it.
struct Agente {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
  ValoresIniciais valores{falsa.plataforma};
  EstadoAgente estado;
  PoliticaCaminhos politica{falsa.plataforma.disco, falsa.sistema, falsa.sistema.exe.parent_path(), {}};
  Video video{valores.fpsVideo, [](std::string_view) {}};
  AmbienteSessoes ambiente{falsa.plataforma,    valores, falsa.sistema.exe.parent_path(), {}, estado,
                           [](std::string_view) {}, politica, video};
  std::unique_ptr<ServicoSessoes> servico;
  std::filesystem::path docs = std::filesystem::canonical(pasta.caminho()) / "docs";

  Agente() {
    falsa.disco.real = &disco;
    estado.definirConfig(Config{"0123456789abcdef", "chave", "PC1", ""});
    std::filesystem::create_directories(docs);
    servico = std::make_unique<ServicoSessoes>(ambiente);
  }

  bool conectar(teste::ConsoleWebrtc& console, const std::string& sid) {
    std::string resposta;
    servico->handleOffer(OfertaAceita{sid, console.criarOferta()}, [&](const std::string& sdp) -> Erro {
      resposta = sdp;
      return {};
    });
    return !resposta.empty() && console.aplicarResposta(resposta).empty() && console.aguardarAberto("c") &&
           console.aguardarAberto("tela");
  }
};

// The replies on a console's control channel, the periodic "st" left out, read as they come.
class Respostas {
 public:
  explicit Respostas(teste::ConsoleWebrtc& console) : console_(console) {}

  // The next reply, or null when none came within the limit.
  json proxima(std::chrono::milliseconds limite = 30s) {
    for (;;) {
      const auto todas = console_.aguardarMensagens("c", vistas_ + 1, limite);
      if (todas.size() <= vistas_) return nullptr;
      const auto* texto = std::get_if<std::string>(&todas[vistas_++]);
      if (!texto) continue;
      json m = json::parse(*texto);
      if (m["t"] != "st") return m;
    }
  }

 private:
  teste::ConsoleWebrtc& console_;
  std::size_t vistas_ = 0;
};

// An upload data message: tag 2, the transfer number, the bytes.
std::vector<std::uint8_t> dados(std::uint32_t r, std::string_view bytes) {
  std::vector<std::uint8_t> m(5 + bytes.size());
  m[0] = 2;
  for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<std::uint8_t>(r >> (24 - 8 * i));
  std::copy(bytes.begin(), bytes.end(), m.begin() + 5);
  return m;
}

double mib(std::size_t depois, std::size_t antes) {
  return (static_cast<double>(depois) - static_cast<double>(antes)) / (1024.0 * 1024.0);
}

// Every session sends 3,000 puts, paced, each followed by a byte of data (which takes an accepted
// upload's write buffer): past the cap they are refused, so what stays open is the cap's worth per
// session.
void BM_EnviosNoLimite(benchmark::State& state) {
  const auto sessoes = static_cast<std::size_t>(state.range(0));
  constexpr std::uint32_t kPuts = 3000;
  for (auto _ : state) {
    Agente agente;
    const std::size_t fdSemSessoes = descritores();
    std::vector<std::unique_ptr<teste::ConsoleWebrtc>> consoles;
    for (std::size_t i = 0; i < sessoes; ++i) {
      consoles.push_back(std::make_unique<teste::ConsoleWebrtc>(teste::ConsoleWebrtc::Opcoes{}));
      if (!agente.conectar(*consoles.back(), "sid-" + std::to_string(i))) {
        state.SkipWithError("sessão não abriu");
        return;
      }
    }
    std::vector<Respostas> respostas;
    for (auto& c : consoles) {
      respostas.emplace_back(*c);
      if (respostas.back().proxima()["t"] != "info") {
        state.SkipWithError("sem info");
        return;
      }
    }
    const std::size_t fd0 = descritores();
    const std::size_t heap0 = heapEmUso();
    const std::size_t rss0 = rss();
    // Paced: a connection whose incoming queue overflows is closed, so at most kAdiante puts wait
    // for their reply. The uploads accepted stay open until the end.
    constexpr std::uint32_t kAdiante = 32;
    std::size_t aceitos = 0;
    std::size_t recusados = 0;
    for (std::size_t i = 0; i < sessoes; ++i) {
      const std::string pasta = (agente.docs / std::to_string(i)).string();
      std::uint32_t enviados = 0;
      for (std::uint32_t respondidos = 0; respondidos < kPuts;) {
        for (; enviados < kPuts && enviados - respondidos < kAdiante; ++enviados) {
          const std::uint32_t r = enviados + 1;
          consoles[i]->enviarTexto(
              "c", json{{"t", "put"}, {"r", r}, {"p", pasta + "/" + std::to_string(r)}, {"size", 1}}.dump());
          consoles[i]->enviarBinario("c", dados(r, "x"));
        }
        const json m = respostas[i].proxima();
        if (m.is_null()) {
          state.SkipWithError("faltaram respostas");
          return;
        }
        (m["t"] == "pa" ? aceitos : recusados) += 1;
        ++respondidos;
      }
    }
    state.counters["envios_abertos"] = static_cast<double>(aceitos);
    state.counters["puts_recusados"] = static_cast<double>(recusados);
    state.counters["descritores_a_mais"] = static_cast<double>(descritores()) - static_cast<double>(fd0);
    // The process holds both sides of every connection: the consoles' as well as the agent's.
    state.counters["descritores_sem_sessoes"] = static_cast<double>(fdSemSessoes);
    state.counters["descritores_das_conexoes"] = static_cast<double>(fd0) - static_cast<double>(fdSemSessoes);
    state.counters["descritores_do_processo"] = static_cast<double>(descritores());
    state.counters["heap_MiB_a_mais"] = mib(heapEmUso(), heap0);
    state.counters["rss_MiB_a_mais"] = mib(rss(), rss0);
  }
}
BENCHMARK(BM_EnviosNoLimite)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

// A resumed upload of range(0) GiB (sparse: the side file is extended to there) ends with pe; while
// its file is read back, ls requests go one after another on the same channel. Figures: the time
// to pr, and the round trips of the ls requests meanwhile.
void BM_FimDeEnvioGrande(benchmark::State& state) {
  const std::int64_t tamanho = state.range(0) << 30;
  for (auto _ : state) {
    Agente agente;
    teste::ConsoleWebrtc console({});
    if (!agente.conectar(console, "sid")) {
      state.SkipWithError("sessão não abriu");
      return;
    }
    Respostas respostas(console);
    respostas.proxima();
    const std::string alvo = (agente.docs / "grande.bin").string();
    console.enviarTexto("c", json{{"t", "put"}, {"r", 1}, {"p", alvo}, {"size", tamanho + 1}}.dump());
    console.enviarBinario("c", dados(1, "abc"));
    console.enviarTexto("c", R"({"t":"cancel","r":1})");
    console.enviarTexto("c", json{{"t", "put"}, {"r", 2}, {"p", alvo}, {"size", tamanho + 1}, {"off", tamanho}}.dump());
    console.enviarBinario("c", dados(2, "z"));
    if (respostas.proxima()["t"] != "pa" || respostas.proxima()["t"] != "pa") {
      state.SkipWithError("put recusado");
      return;
    }
    const auto inicio = std::chrono::steady_clock::now();
    console.enviarTexto("c", R"({"t":"pe","r":2})");
    std::vector<double> idaEVolta;
    double peS = 0;
    for (std::uint32_t r = 100; peS == 0; ++r) {
      const auto pedido = std::chrono::steady_clock::now();
      console.enviarTexto("c", json{{"t", "ls"}, {"r", r}, {"p", agente.docs.string()}}.dump());
      for (;;) {
        const json m = respostas.proxima(120s);
        const auto agora = std::chrono::steady_clock::now();
        if (m.is_null()) {
          state.SkipWithError("sem resposta");
          return;
        }
        if (m["t"] == "pr") {
          peS = std::chrono::duration<double>(agora - inicio).count();
          if (m["size"] != tamanho + 1) state.SkipWithError("pr com outro tamanho");
          continue;
        }
        if (m["r"] == r) {
          if (peS == 0) idaEVolta.push_back(std::chrono::duration<double, std::milli>(agora - pedido).count());
          break;
        }
      }
    }
    std::sort(idaEVolta.begin(), idaEVolta.end());
    state.counters["pe_ate_pr_s"] = peS;
    state.counters["ls_respondidos_durante"] = static_cast<double>(idaEVolta.size());
    state.counters["ls_ms_mediana"] = idaEVolta.empty() ? 0.0 : idaEVolta[idaEVolta.size() / 2];
    state.counters["ls_ms_maximo"] = idaEVolta.empty() ? 0.0 : idaEVolta.back();
  }
}
BENCHMARK(BM_FimDeEnvioGrande)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorva
