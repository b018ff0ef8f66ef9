// Search by name over a generated tree of 100,000 entries (1,000 folders of 99 files), as a find
// request walks it: names and kinds per folder, the policy's rules on every entry, details for hits.
#include "files/busca.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/abertura.h"
#include "files/politica.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

constexpr int kPastas = 1000;
constexpr int kArquivosPorPasta = 99;
constexpr std::int64_t kEntradas = kPastas * (kArquivosPorPasta + 1);

// The tree, made once for every case of the program.
struct Arvore {
  Arvore() {
    for (int p = 0; p < kPastas; ++p) {
      char nome[32];
      std::snprintf(nome, sizeof nome, "pasta-%04d", p);
      const auto dir = pasta / "raiz" / nome;
      std::filesystem::create_directories(dir);
      for (int a = 0; a < kArquivosPorPasta; ++a) {
        std::snprintf(nome, sizeof nome, "documento-%02d.txt", a);
        std::ofstream(dir / nome) << "x";
      }
    }
    std::filesystem::create_directories(pasta / "programa");
    raiz = std::filesystem::canonical(pasta / "raiz").string();
  }
  teste::PastaTemporaria pasta;
  std::string raiz;
};

Arvore& arvore() {
  static Arvore a;
  return a;
}

// texto: the search text; politica: policy.json, or empty for none.
void buscarNaArvore(benchmark::State& state, const std::string& texto, const std::string& politica) {
  Arvore& a = arvore();
  teste::SistemaFalso sistema;
  DiscoLinux disco(sistema, OrigemDisco{{}, 0, "/root"});
  const auto arquivo = a.pasta / "programa" / "policy.json";
  std::filesystem::remove(arquivo);
  if (!politica.empty()) {
    std::ofstream(arquivo) << politica;
    std::filesystem::permissions(arquivo, std::filesystem::perms(0600));
  }
  PoliticaCaminhos regras(disco, sistema, a.pasta / "programa", disco.protegidosDoSistema());
  regras.recarregarPolitica();
  const std::stop_source fim;
  std::size_t acertos = 0;
  for (auto _ : state) {
    auto raiz = abrirPastaParaLer(regras, a.raiz);
    if (!raiz) {
      state.SkipWithError("raiz não abriu");
      return;
    }
    const auto r = buscarNomes(regras, **raiz, a.raiz, texto, {}, fim.get_token());
    if (!r.motivo.empty()) {
      state.SkipWithError("busca cortada");
      return;
    }
    acertos = r.itens.size();
  }
  state.SetItemsProcessed(state.iterations() * kEntradas);
  state.counters["acertos"] = static_cast<double>(acertos);
}

// No hit: the walk alone.
void BM_BuscaSemAcerto(benchmark::State& state) { buscarNaArvore(state, "inexistente", ""); }
// A hundred folders hit (details read for each).
void BM_BuscaComAcertos(benchmark::State& state) { buscarNaArvore(state, "PASTA-00", ""); }
// A policy with folders allowed and refused: every entry is judged against them.
void BM_BuscaComPolitica(benchmark::State& state) {
  const std::string r = arvore().raiz;
  buscarNaArvore(state, "inexistente",
                 R"({"permitir":[")" + r + R"(","/srv"],"negar":[")" + r + R"(/pasta-0999",")" + r + R"(/pasta-0500"]})");
}

BENCHMARK(BM_BuscaSemAcerto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaComAcertos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaComPolitica)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorva
