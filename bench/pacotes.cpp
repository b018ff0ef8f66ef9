// Packing a folder of about 1 GB for the panel: text that DEFLATE shrinks, already-compressed photos
// and archives that are stored, and a tree of small files. Reports the input rate and the peak
// resident memory while packing (the archive is streamed: no file is held in memory).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/pacotes.h"
#include "files/transferencias.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"
#include "support/rtc/canal_gravador.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;

// One mebibyte: the block size of both file writers and the divisor that turns byte counts into
// the MB counters.
constexpr std::size_t kMiB = 1 << 20;

// Words drawn at random from a small vocabulary: compresses about as well as logs and documents.
void escreverTexto(const fs::path& p, std::size_t bytes, std::mt19937_64& gerador) {
  static const std::vector<std::string> palavras = {"arquivo ", "pasta ", "computador ", "técnico ", "sessão ",
                                                    "0x1f3a ", "erro ", "política ", "2026-12-17 ", "ok\n",
                                                    "caminho ", "pacote ", "transferência ", "registro "};
  std::ofstream f(p, std::ios::binary);
  std::string bloco;
  std::uniform_int_distribution<std::size_t> escolha(0, palavras.size() - 1);
  // Each pass builds a block of at least kMiB (it may overshoot by part of a word) and writes only
  // what is still owed. `escrito` grows by the whole block, so a 4096-byte file writes 4096 bytes
  // once and the loop ends.
  for (std::size_t escrito = 0; escrito < bytes;) {
    bloco.clear();
    while (bloco.size() < kMiB) bloco += palavras[escolha(gerador)];
    f.write(bloco.data(), static_cast<std::streamsize>(std::min(bloco.size(), bytes - escrito)));
    escrito += bloco.size();
  }
}

// Uniform 64-bit random words do not compress, so these files stand for the photos and archives
// that get stored. The last block is cut to the bytes left.
void escreverAleatorio(const fs::path& p, std::size_t bytes, std::mt19937_64& gerador) {
  std::ofstream f(p, std::ios::binary);
  std::vector<std::uint64_t> bloco(kMiB / 8);
  for (std::size_t escrito = 0; escrito < bytes; escrito += kMiB) {
    for (auto& v : bloco) v = gerador();
    f.write(reinterpret_cast<const char*>(bloco.data()), static_cast<std::streamsize>(std::min(kMiB, bytes - escrito)));
  }
}

// The folder to pack, made once for the process and removed with it.
struct Dados {
  Dados() {
    // The fixed seed gives the same folder on every run.
    std::mt19937_64 gerador(17);
    const fs::path raiz = pasta.caminho() / "origem";
    fs::create_directories(raiz / "docs");
    fs::create_directories(raiz / "fotos");
    // 40 × 10 MiB of text, 30 × 10 MiB and 3 × 100 MiB of random data, and 50 × 40 files of 4096
    // bytes: about 1008 MiB in all.
    for (int i = 0; i < 40; ++i) escreverTexto(raiz / "docs" / ("log" + std::to_string(i) + ".txt"), 10 * kMiB, gerador);
    for (int i = 0; i < 30; ++i) escreverAleatorio(raiz / "fotos" / ("foto" + std::to_string(i) + ".jpg"), 10 * kMiB, gerador);
    for (int i = 0; i < 3; ++i) escreverAleatorio(raiz / ("copia" + std::to_string(i) + ".zip"), 100 * kMiB, gerador);
    for (int d = 0; d < 50; ++d) {
      const fs::path sub = raiz / "projeto" / ("modulo" + std::to_string(d));
      fs::create_directories(sub);
      for (int i = 0; i < 40; ++i) escreverTexto(sub / ("fonte" + std::to_string(i) + ".cpp"), 4096, gerador);
    }
    // The input size is summed from what is on disk rather than from the requested sizes.
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
      if (e.is_regular_file()) bytes += static_cast<std::int64_t>(e.file_size());
    }
    origem = raiz.string();
    sistema.env["ProgramData"] = pasta.caminho().string();
    fs::create_directories(pasta.caminho() / "prog");
  }

  teste::PastaTemporaria pasta;
  std::string origem;
  std::int64_t bytes = 0;
  teste::SistemaFalso sistema;
};

Dados& dados() {
  // Built on the first call, before any timed loop, and shared by every iteration.
  static Dados d;
  return d;
}

// Peak resident set of the process since the last reset, in KiB.
std::int64_t picoResidente() {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    // The line reads like "VmHWM:   1234 kB"; stoll skips the spaces and stops at " kB", leaving
    // KiB. It is -1 if no such line exists.
    if (linha.starts_with("VmHWM:")) return std::stoll(linha.substr(6));
  }
  return -1;
}

// On Linux, writing 5 to clear_refs resets VmHWM to the current resident size.
void zerarPicoResidente() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_CompactarPasta1GB(benchmark::State& state) {
  Dados& d = dados();
  DiscoLinux disco(d.sistema, OrigemDisco{.sessao = [] { return std::optional<SessaoGrafica>(); },
                                          .uidProcesso = 0,
                                          .casaProcesso = "/root"});
  PoliticaCaminhos politica(disco, d.sistema, d.pasta.caminho() / "prog", {});
  politica.recarregarPolitica();
  teste::CanalGravador canal;
  Transferencias xfers;
  ContextoArquivos ctx{canal, xfers, politica, {}};

  // The largest rise of the peak over its post-reset value across iterations, in KiB.
  std::int64_t pico = 0;
  std::int64_t pacote = 0;
  std::uint32_t r = 0;
  for (auto _ : state) {
    zerarPicoResidente();
    const std::int64_t antes = picoResidente();
    zipPasta(ctx, ++r, d.origem);
    pico = std::max(pico, picoResidente() - antes);
    // The reply is the last text the recording channel took. Anything but "zd" skips the
    // benchmark, with the reply as the error text.
    auto resposta = nlohmann::json::parse(canal.textos().back());
    if (resposta["t"] != "zd") {
      state.SkipWithError(resposta.dump().c_str());
      return;
    }
    pacote = resposta["size"];
    // Deleting each archive keeps repeated iterations from filling the disk.
    fs::remove(resposta["path"].get<std::string>());
  }
  state.SetBytesProcessed(state.iterations() * d.bytes);
  state.counters["entrada_MB"] = static_cast<double>(d.bytes) / kMiB;
  state.counters["pacote_MB"] = static_cast<double>(pacote) / kMiB;
  state.counters["pico_rss_a_mais_MB"] = static_cast<double>(pico) / 1024;
}
// Each iteration packs about 1 GB, so two are enough.
BENCHMARK(BM_CompactarPasta1GB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace quorva
