// The process table from this machine's /proc and from made-up /proc trees.
#include "platform/linux/posix/tabela_processos_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/linux/posix/estat_processo.h"
#include "platform/linux/posix/lancar_filho.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// Returns the row whose Id equals the pid in decimal, or null. The pointer points into `linhas`
// and is valid only while that vector stays unchanged.
const LinhaTabela* linhaDe(const std::vector<LinhaTabela>& linhas, pid_t pid) {
  const auto it = std::find_if(linhas.begin(), linhas.end(),
                               [&](const LinhaTabela& l) { return l.at("Id") == std::to_string(pid); });
  return it == linhas.end() ? nullptr : &*it;
}

// Reads this machine's /proc and checks the test program's own row. CPU is seconds written with a
// decimal point. WorkingSet64 is bytes between 1 MiB (1<<20) and 64 GiB (1<<36). Pid 1 must be
// listed too.
TEST(TabelaProcessosLinux, OProprioTesteComNomeENumerosSensatos) {
  auto linhas = linhasDosProcessos();
  ASSERT_TRUE(linhas) << linhas;
  const LinhaTabela* eu = linhaDe(*linhas, ::getpid());
  ASSERT_NE(eu, nullptr);
  EXPECT_EQ(eu->at("ProcessName"), "test_platform");
  const double cpu = std::stod(eu->at("CPU"));
  EXPECT_GE(cpu, 0.0);
  EXPECT_LT(cpu, 3600.0);
  EXPECT_NE(eu->at("CPU").find('.'), std::string::npos);
  const long long memoria = std::stoll(eu->at("WorkingSet64"));
  EXPECT_GT(memoria, 1 << 20);
  EXPECT_LT(memoria, 1LL << 36);
  EXPECT_EQ(eu->at("Responding"), "True");
  EXPECT_NE(linhaDe(*linhas, 1), nullptr);
}

TEST(TabelaProcessosLinux, FilhoZumbiNaoResponde) {
  auto programa = prepararFilho({"true"}, {});
  ASSERT_TRUE(programa) << programa;
  Descritor nulo(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto pid = lancarFilho(*programa, {-1, nulo.get(), nulo.get()}, false);
  ASSERT_TRUE(pid) << pid;
  // The child has ended once its pidfd is readable; unreaped, it is a zombie.
  auto pidfd = abrirPidfd(*pid);
  ASSERT_TRUE(pidfd) << pidfd;
  pollfd p{pidfd->get(), POLLIN, 0};
  // Waits up to 10 s for the pidfd to become readable, that is, for the child to end.
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  auto linhas = linhasDosProcessos();
  // The child is reaped only after the table was read, because reaping removes its /proc entry and
  // there would be no row to check.
  esperarFilho(*pid);
  ASSERT_TRUE(linhas) << linhas;
  const LinhaTabela* zumbi = linhaDe(*linhas, *pid);
  ASSERT_NE(zumbi, nullptr);
  EXPECT_EQ(zumbi->at("Responding"), "False");
}

void escrever(const std::filesystem::path& p, const std::string& texto) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << texto;
}

// Formats a /proc/<pid>/stat line: utime and stime go in fields 14 and 15 and rss in field 24,
// with every other field fixed.
std::string estat(int pid, const std::string& nome, char estado, int utime, int stime, int rss) {
  return std::to_string(pid) + " (" + nome + ") " + estado + " 1 1 1 0 -1 4194560 100 0 0 0 " + std::to_string(utime) +
         " " + std::to_string(stime) + " 0 0 20 0 1 0 100 1000000 " + std::to_string(rss) + " 18446744073709551615\n";
}

// Process 10's name contains ") (" and spaces, so the name has to run up to the last ")". With 100
// ticks per second, 1200 + 50 ticks give 12.50 s of CPU. Memory is 3 pages in bytes. Directory 13
// without a stat file and 14 with too few fields are skipped without failing the read, and self
// adds no row, so three rows remain.
TEST(TabelaProcessosLinux, ArvoreFeitaNomesEstadosESumidos) {
  teste::PastaTemporaria raiz;
  const long tiques = ::sysconf(_SC_CLK_TCK);
  const long pagina = ::sysconf(_SC_PAGESIZE);
  escrever(raiz.caminho() / "10" / "stat", estat(10, "a) (b c", 'S', static_cast<int>(tiques) * 12, static_cast<int>(tiques) / 2, 3));
  escrever(raiz.caminho() / "11" / "stat", estat(11, "preso", 'D', 5, 5, 1));
  escrever(raiz.caminho() / "12" / "stat", estat(12, "zumbi", 'Z', 0, 0, 0));
  std::filesystem::create_directories(raiz.caminho() / "13");  // ended while the table was read
  escrever(raiz.caminho() / "14" / "stat", "14 (curto) R 1\n");   // not the expected shape
  escrever(raiz.caminho() / "self" / "stat", estat(10, "x", 'R', 0, 0, 0));
  auto linhas = linhasDosProcessos(raiz.caminho().string(), 1ms);
  ASSERT_TRUE(linhas) << linhas;
  ASSERT_EQ(linhas->size(), 3u);
  // Rows are sorted by Id as text, without relying on the reader's order. 10, 11 and 12 have the
  // same length, so text order matches number order.
  std::sort(linhas->begin(), linhas->end(), [](const auto& a, const auto& b) { return a.at("Id") < b.at("Id"); });
  EXPECT_EQ((*linhas)[0], (LinhaTabela{{"Id", "10"},
                                        {"ProcessName", "a) (b c"},
                                        {"CPU", "12.50"},
                                        {"WorkingSet64", std::to_string(3 * pagina)},
                                        {"Responding", "True"}}));
  EXPECT_EQ((*linhas)[1].at("Responding"), "False");  // in D twice without using the processor
  EXPECT_EQ((*linhas)[2].at("Responding"), "False");  // zombie
}

// A root that cannot be listed fails the whole read, and the error gives the path and the system
// error text.
TEST(TabelaProcessosLinux, RaizIlegivelEhErroDoProc) {
  auto linhas = linhasDosProcessos("/nao/existe/proc");
  ASSERT_FALSE(linhas);
  EXPECT_EQ(linhas.falha().texto, "/nao/existe/proc: No such file or directory");
}

}  // namespace
}  // namespace quorva
