/*
 * Tests ProcessosLinux::executar, which runs a program to completion. A PedidoProcesso carries
 * argv, optional input, a time limit, an output cap and extra environment entries. The result,
 * SaidaProcesso, holds the exit code, stdout and stderr merged into one string, and flags for an
 * expired time limit and for output past the cap. The tests cover exit codes, pipes carrying large
 * data, SIGPIPE, limits that kill the whole process group, exec failures, the child's environment,
 * PATH lookup and concurrent calls on a single instance.
 */
#include "platform/linux/posix/processos_linux.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pasta_temporaria.h"
#include "support/processos_vivos.h"

namespace quorva {
namespace {

using teste::terminaDentroDe;

using namespace std::chrono_literals;

// The tests pass 0ms when they want no time limit. If the run fails, the failure is recorded and
// an empty SaidaProcesso is returned.
SaidaProcesso rodar(std::vector<std::string> argv, std::optional<std::string> entrada = std::nullopt,
                    std::chrono::milliseconds limite = 0ms) {
  ProcessosLinux processos;
  PedidoProcesso p;
  p.argv = std::move(argv);
  p.entrada = std::move(entrada);
  p.limite = limite;
  auto r = processos.executar(p);
  EXPECT_TRUE(r.ok()) << r;
  return r.ok() ? *r : SaidaProcesso{};
}

struct CasoCodigo {
  const char* script;
  int codigo;
};

class CodigoDeSaida : public ::testing::TestWithParam<CasoCodigo> {};

TEST_P(CodigoDeSaida, ComoOFilhoTerminou) {
  const auto s = rodar({"sh", "-c", GetParam().script});
  EXPECT_EQ(s.codigo, GetParam().codigo);
  EXPECT_FALSE(s.tempoEsgotado);
}

// Codes 0 to 255 pass through unchanged. A child killed by a signal gives 128 plus the signal
// number, so SIGTERM (15) gives 143.
INSTANTIATE_TEST_SUITE_P(Processos, CodigoDeSaida,
                         ::testing::Values(CasoCodigo{"exit 0", 0}, CasoCodigo{"exit 7", 7},
                                           CasoCodigo{"exit 255", 255}, CasoCodigo{"kill -TERM $$", 128 + SIGTERM},
                                           CasoCodigo{"kill -KILL $$", 128 + SIGKILL}));

TEST(Processos, SaidaEErroNumaSoSequencia) {
  const auto s = rodar({"sh", "-c", "echo um; echo dois >&2; echo tres"});
  // stdout and stderr land in one sequence, in the order the child wrote them.
  EXPECT_EQ(s.saida, "um\ndois\ntres\n");
}

TEST(Processos, ArgumentosChegamSemShell) {
  // Arguments reach exec directly, so spaces, $HOME and quotes arrive literally, with no shell
  // expansion.
  const auto s = rodar({"printf", "[%s]", "a b", "$HOME", "'; rm -rf /'"});
  EXPECT_EQ(s.saida, "[a b][$HOME]['; rm -rf /']");
}

TEST(Processos, EntradaEscritaEFechada) {
  const auto s = rodar({"cat"}, "olá\nmundo");
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.saida, "olá\nmundo");
}

TEST(Processos, SemEntradaOFilhoLeDevNull) {
  const auto s = rodar({"cat"});
  EXPECT_EQ(s.codigo, 0);
  // With no input given, cat sees end of file at once and prints nothing.
  EXPECT_EQ(s.saida, "");
}

TEST(Processos, EntradaESaidaGrandesNaoTravam) {
  std::string grande(3 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>('a' + i % 26);
  // 3 MiB in and 3 MiB out: input and output must be serviced together, or both pipes would fill
  // and neither side could proceed.
  const auto s = rodar({"cat"}, grande);
  EXPECT_EQ(s.codigo, 0);
  EXPECT_TRUE(s.saida == grande) << "tamanho " << s.saida.size();
}

TEST(Processos, SaidaDeMaisDeUmMegaNaoTrava) {
  const auto s = rodar({"head", "-c", "3000000", "/dev/zero"});
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.saida.size(), 3000000u);
}

TEST(Processos, FilhoQueNaoLeAEntradaNaoDerrubaOProcesso) {
  // true exits without reading the 4 MiB, so the write fails, yet no SIGPIPE may be left pending
  // for this process.
  const auto s = rodar({"true"}, std::string(4 * 1024 * 1024, 'x'));
  EXPECT_EQ(s.codigo, 0);
  sigset_t pendentes;
  sigpending(&pendentes);
  EXPECT_EQ(sigismember(&pendentes, SIGPIPE), 0);
}

TEST(Processos, LimiteDeTempoMataOFilhoESeuGrupo) {
  const auto inicio = std::chrono::steady_clock::now();
  // The shell prints the pid of its background sleep and then waits for it. Once the 2-second
  // limit expires, that grandchild must also end, which shows the whole group was killed and not
  // only sh.
  const auto s = rodar({"sh", "-c", "sleep 60 & echo $!; wait"}, std::nullopt, 2s);
  EXPECT_TRUE(s.tempoEsgotado);
  EXPECT_EQ(s.codigo, 128 + SIGKILL);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 30s);
  ASSERT_FALSE(s.saida.empty()) << "o neto não chegou a ser iniciado dentro do limite";
  const pid_t neto = std::stoi(s.saida);
  EXPECT_TRUE(terminaDentroDe(neto, 20s)) << "o processo " << neto << " sobreviveu ao limite";
}

// A child whose output passes its cap is stopped there with everything in its process group,
// whether or not it also has a time limit; one that stops at the cap is read whole.
TEST(Processos, LimiteDeSaidaParaOFilhoESeuGrupo) {
  struct Caso {
    std::vector<std::string> argv;
    std::chrono::milliseconds limite;
    bool excedida;
    int codigo;
    bool neto = false;  // the first line names a grandchild that must end too
  };
  // In each case the output ends up exactly kLimite bytes long. yes, with or without a background
  // grandchild, and the loop under a 60-second limit are all cut off by the cap, not by time. head
  // writing exactly kLimite bytes does not exceed the cap and exits with 0.
  constexpr std::size_t kLimite = 100000;
  const Caso casos[] = {
      {{"yes"}, 0ms, true, 128 + SIGKILL},
      {{"sh", "-c", "sleep 600 & echo $!; exec yes"}, 0ms, true, 128 + SIGKILL, true},
      {{"sh", "-c", "while :; do echo 0123456789; done"}, 60s, true, 128 + SIGKILL},
      {{"head", "-c", std::to_string(kLimite), "/dev/zero"}, 0ms, false, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argv.back());
    ProcessosLinux processos;
    PedidoProcesso p;
    p.argv = c.argv;
    p.limite = c.limite;
    p.limiteSaida = kLimite;
    const auto r = processos.executar(p);
    ASSERT_TRUE(r) << r.falha().texto;
    EXPECT_EQ(r->saidaExcedida, c.excedida);
    EXPECT_FALSE(r->tempoEsgotado);
    EXPECT_EQ(r->codigo, c.codigo);
    EXPECT_EQ(r->saida.size(), kLimite);
    if (c.neto) {
      // The first line of the output is the grandchild's pid, and stoi reads its leading digits.
      const pid_t neto = std::stoi(r->saida);
      EXPECT_TRUE(terminaDentroDe(neto, 20s)) << "o processo " << neto << " sobreviveu ao limite";
    }
  }
}

TEST(Processos, DentroDoLimiteNaoEsgota) {
  const auto s = rodar({"sh", "-c", "echo ok"}, std::nullopt, 30s);
  EXPECT_FALSE(s.tempoEsgotado);
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.saida, "ok\n");
}

TEST(Processos, FalhaAoExecutarTrazOMotivo) {
  teste::PastaTemporaria pasta;
  const auto semPermissao = pasta / "nao-executavel";
  std::ofstream(semPermissao) << "#!/bin/sh\n";
  ::chmod(semPermissao.c_str(), 0644);

  struct Caso {
    std::string programa;
    std::string motivo;
  };
  const Caso casos[] = {
      {"/caminho/que/nao/existe", "No such file or directory"},
      {"programa-que-nao-existe-no-path", "No such file or directory"},
      {semPermissao.string(), "Permission denied"},
  };
  ProcessosLinux processos;
  for (const auto& c : casos) {
    PedidoProcesso p;
    p.argv = {c.programa};
    auto r = processos.executar(p);
    ASSERT_FALSE(r.ok()) << c.programa;
    EXPECT_EQ(r.falha().texto, "não consegui executar " + c.programa + ": " + c.motivo);
  }
  PedidoProcesso vazio;
  // An empty argv is refused.
  EXPECT_FALSE(processos.executar(vazio).ok());
}

// Sets an environment variable of this process (or removes it, for nullopt) while it lives.
class VariavelTemporaria {
 public:
  // Saves the current value, if any, before changing it, so the destructor can restore it or
  // remove the variable. Copying is deleted, so the restore runs only once.
  VariavelTemporaria(std::string nome, const std::optional<std::string>& valor) : nome_(std::move(nome)) {
    if (const char* v = std::getenv(nome_.c_str())) anterior_ = v;
    if (valor) {
      ::setenv(nome_.c_str(), valor->c_str(), 1);
    } else {
      ::unsetenv(nome_.c_str());
    }
  }
  ~VariavelTemporaria() {
    if (anterior_) {
      ::setenv(nome_.c_str(), anterior_->c_str(), 1);
    } else {
      ::unsetenv(nome_.c_str());
    }
  }
  VariavelTemporaria(const VariavelTemporaria&) = delete;
  VariavelTemporaria& operator=(const VariavelTemporaria&) = delete;

 private:
  std::string nome_;
  std::optional<std::string> anterior_;
};

// Sorts the lines of env output, so the comparison does not depend on variable order.
std::vector<std::string> linhasOrdenadas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::istringstream fluxo(texto);
  for (std::string linha; std::getline(fluxo, linha);) linhas.push_back(linha);
  std::sort(linhas.begin(), linhas.end());
  return linhas;
}

// The fixed PATH every child gets, whatever this process's PATH is.
constexpr const char* kPathDoFilho = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// Children see a fixed PATH and the locale, nothing else of ours: not a secret, not our PATH.
TEST(Processos, FilhoRecebeAmbienteMinimo) {
  const VariavelTemporaria segredo("QUORVA_SEGREDO_TESTE", "segredo-do-agente");
  const VariavelTemporaria path("PATH", "/tmp/quorva-path-do-agente:/usr/bin:/bin");
  // LANG is passed through, and so is LC_ALL when it is set. When LANG is unset, the child gets
  // LANG=C.UTF-8. The secret variable and this process's PATH never appear.
  const struct Caso {
    std::optional<std::string> lang, lcAll;
    std::vector<std::string> esperado;
  } casos[] = {
      {"pt_BR.UTF-8", std::nullopt, {"LANG=pt_BR.UTF-8", kPathDoFilho}},
      {"pt_BR.UTF-8", "C", {"LANG=pt_BR.UTF-8", "LC_ALL=C", kPathDoFilho}},
      {std::nullopt, std::nullopt, {"LANG=C.UTF-8", kPathDoFilho}},
  };
  for (const auto& c : casos) {
    const VariavelTemporaria lang("LANG", c.lang);
    const VariavelTemporaria lcAll("LC_ALL", c.lcAll);
    const auto s = rodar({"env"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(linhasOrdenadas(s.saida), c.esperado) << s.saida;
  }
}

// Only what the caller names reaches the child; its entries replace the minimum's of the same name.
TEST(Processos, FilhoRecebeOQueOChamadorPede) {
  const VariavelTemporaria lang("LANG", "pt_BR.UTF-8");
  const VariavelTemporaria lcAll("LC_ALL", std::nullopt);
  PedidoProcesso p;
  p.argv = {"env"};
  // The caller's LANG=C replaces the inherited pt_BR.UTF-8, and an empty value such as VAZIA= is
  // accepted. PATH stays the fixed one.
  p.ambiente = {"DISPLAY=:7", "LANG=C", "VAZIA="};
  auto r = ProcessosLinux{}.executar(p);
  ASSERT_TRUE(r.ok()) << r;
  EXPECT_EQ(linhasOrdenadas(r->saida), (std::vector<std::string>{"DISPLAY=:7", "LANG=C", kPathDoFilho, "VAZIA="}));
  // An entry without '=', or with nothing before it, makes executar fail with a fixed message.
  for (const char* ruim : {"SEM_IGUAL", "=valor"}) {
    p.ambiente = {ruim};
    auto recusado = ProcessosLinux{}.executar(p);
    ASSERT_FALSE(recusado.ok()) << ruim;
    EXPECT_EQ(recusado.falha().texto, "variável de ambiente do filho sem nome ou sem \"=\"");
  }
}

// The program is looked up in the fixed PATH, never in ours: a root process must not run whatever
// an inherited PATH puts first.
TEST(Processos, ProgramaSoNoPathDoAgenteNaoEAchado) {
  teste::PastaTemporaria pasta;
  const auto programa = pasta / "quorva-programa-do-path";
  std::ofstream(programa) << "#!/bin/sh\necho executou\n";
  ::chmod(programa.c_str(), 0755);
  // The program exists only in a directory on this process's PATH, so the fixed PATH must not find
  // it.
  const VariavelTemporaria path("PATH", pasta.caminho().string() + ":/usr/bin:/bin");
  PedidoProcesso p;
  p.argv = {"quorva-programa-do-path"};
  auto r = ProcessosLinux{}.executar(p);
  ASSERT_FALSE(r.ok()) << r->saida;
  EXPECT_EQ(r.falha().texto, "não consegui executar quorva-programa-do-path: No such file or directory");
}

TEST(Processos, ChamadasConcorrentes) {
  ProcessosLinux processos;
  // 8 threads each run cat 6 times on one shared ProcessosLinux. Every input is unique, so output
  // mixed up between calls would show as a mismatch.
  constexpr int kFios = 8;
  constexpr int kVezes = 6;
  std::vector<std::vector<std::string>> saidas(kFios);
  {
    std::vector<std::jthread> fios;
    for (int i = 0; i < kFios; ++i) {
      fios.emplace_back([&, i] {
        for (int j = 0; j < kVezes; ++j) {
          PedidoProcesso p;
          p.argv = {"cat"};
          p.entrada = "fio " + std::to_string(i) + " vez " + std::to_string(j);
          p.limite = 60s;
          auto r = processos.executar(p);
          saidas[i].push_back(r.ok() ? r->saida : "falha: " + r.falha().texto);
        }
      });
    }
  }
  for (int i = 0; i < kFios; ++i) {
    ASSERT_EQ(saidas[i].size(), static_cast<std::size_t>(kVezes));
    for (int j = 0; j < kVezes; ++j) {
      EXPECT_EQ(saidas[i][j], "fio " + std::to_string(i) + " vez " + std::to_string(j));
    }
  }
}

}  // namespace
}  // namespace quorva
