#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files/politica.h"
#include "platform/linux/posix/disco_linux.h"
#include "platform/linux/posix/sistema_linux.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;

// A program folder with a policy of 10 allowed and 10 refused folders, and a file five levels
// under the fifth allowed one, all on the real disk.
class Cenario {
 public:
  Cenario() : raiz_(fs::temp_directory_path() / ("bench-checar-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(raiz_ / "prog");
    std::string permitir, negar;
    for (int i = 0; i < 10; ++i) {
      const fs::path p = raiz_ / ("permitida" + std::to_string(i));
      const fs::path n = p / "privada";
      fs::create_directories(n);
      permitir += (i ? ",\"" : "\"") + p.string() + "\"";
      negar += (i ? ",\"" : "\"") + n.string() + "\"";
    }
    fs::create_directories(raiz_ / "permitida5" / "a" / "b" / "c" / "d");
    arquivo_ = (raiz_ / "permitida5" / "a" / "b" / "c" / "d" / "e.txt").string();
    std::ofstream(arquivo_) << "x";
    std::ofstream(raiz_ / "prog" / "policy.json") << "{\"permitir\":[" << permitir << "],\"negar\":[" << negar << "]}";
    fs::permissions(raiz_ / "prog" / "policy.json", fs::perms(0600));
    politica_.recarregarPolitica();
  }
  ~Cenario() { fs::remove_all(raiz_); }

  const PoliticaCaminhos& politica() const { return politica_; }
  const std::string& arquivo() const { return arquivo_; }
  std::string ausente() const { return (raiz_ / "permitida5" / "a" / "b" / "novo" / "f.txt").string(); }

 private:
  fs::path raiz_;
  std::string arquivo_;
  SistemaLinux sistema_;
  DiscoLinux disco_{sistema_, OrigemDisco{}};
  PoliticaCaminhos politica_{disco_, sistema_, raiz_ / "prog", {}};
};

// An existing file, allowed for reading: normalising, the final-path query and the rules.
void BM_checarExistente(benchmark::State& state) {
  Cenario c;
  for (auto _ : state) {
    auto r = c.politica().checar(c.arquivo(), false);
    if (!r) state.SkipWithError(r.falha().texto.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_checarExistente);

// An upload target whose last two levels do not exist yet: two more existence probes.
void BM_checarAusente(benchmark::State& state) {
  Cenario c;
  const std::string alvo = c.ausente();
  for (auto _ : state) {
    auto r = c.politica().checar(alvo, true);
    if (!r) state.SkipWithError(r.falha().texto.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_checarAusente);

// The rule tests alone, on a final path already known.
void BM_regrasPermitem(benchmark::State& state) {
  Cenario c;
  for (auto _ : state) benchmark::DoNotOptimize(c.politica().regrasPermitem(c.arquivo(), c.arquivo(), false));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_regrasPermitem);

}  // namespace
}  // namespace quorva
