// Long-lived children with pipes, against real programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/posix/descritor.h"
#include "platform/linux/posix/processos_linux.h"

namespace quorva {
namespace {

// Starts a child through ProcessosLinux with the given argv, priority choice and stderr cap (64
// KiB by default). A failed start is recorded as a test failure and returns nullptr, so each
// caller follows with ASSERT_TRUE(f).
std::unique_ptr<Filho> iniciar(std::vector<std::string> argv, bool prioridadeBaixa = true,
                               std::size_t limiteErro = 64 * 1024) {
  PedidoFilho p;
  p.argv = std::move(argv);
  p.prioridadeBaixa = prioridadeBaixa;
  p.limiteErro = limiteErro;
  auto r = ProcessosLinux{}.iniciar(p);
  EXPECT_TRUE(r.ok()) << r;
  return r.ok() ? std::move(*r) : nullptr;
}

// Collects the child's output in 7000-byte reads until ler reports 0 bytes (end of output) or
// fails. A failure is recorded, and whatever was gathered up to that point is returned.
std::string lerTudo(Filho& f) {
  std::string tudo;
  std::vector<std::uint8_t> buf(7000);
  for (;;) {
    auto n = f.ler(buf);
    EXPECT_TRUE(n.ok()) << n;
    if (!n || *n == 0) return tudo;
    tudo.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
}

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FilhoLinux, EntradaESaidaPorCanos) {
  auto f = iniciar({"cat"});
  ASSERT_TRUE(f);
  // 3 MiB plus 17 bytes of the repeating alphabet, so a lost, repeated or reordered chunk shows up
  // in the final comparison.
  std::string grande(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>('a' + i % 26);
  // More than a pipe holds: the reader has to run while the writer writes.
  std::string lido;
  std::thread leitor([&] { lido = lerTudo(*f); });
  // Two writes, the first 1000 bytes and then the rest, so the check also covers successive writes
  // being appended in order.
  EXPECT_EQ(f->escrever(bytes(grande.substr(0, 1000))), Erro{});
  EXPECT_EQ(f->escrever(bytes(grande.substr(1000))), Erro{});
  // Closing the input gives cat end of file, so it exits and the reader thread sees the end of the
  // output and returns.
  f->fecharEntrada();
  leitor.join();
  EXPECT_TRUE(lido == grande) << "tamanho " << lido.size();
  EXPECT_EQ(f->esperar(), 0);
  // Asked a second time, esperar gives the same exit code again.
  EXPECT_EQ(f->esperar(), 0);
  EXPECT_EQ(f->erroPadrao(), "");
  // Once the input is closed, a write returns an error instead of succeeding.
  EXPECT_TRUE(f->escrever(bytes("depois")).has_value());
}

TEST(FilhoLinux, ErroPadraoGuardaSoOFimEAparteDaSaida) {
  // stderr gets "inicio", then 100000 'x', then "fim". With a 1000-byte cap only the last 1000
  // bytes are kept, which are 997 'x' and "fim". stdout carries only "saida\n", which shows the
  // two streams stay apart.
  auto f = iniciar({"sh", "-c", "echo saida; printf inicio >&2; head -c 100000 /dev/zero | tr '\\0' x >&2; printf fim >&2; exit 3"},
                   true, 1000);
  ASSERT_TRUE(f);
  f->fecharEntrada();
  EXPECT_EQ(lerTudo(*f), "saida\n");
  EXPECT_EQ(f->esperar(), 3);
  EXPECT_EQ(f->erroPadrao(), std::string(997, 'x') + "fim");
}

// Field 19 of /proc/<pid>/stat.
int niceDe(const std::string& stat) {
  // The command name in parentheses may contain spaces, so parsing starts two characters past the
  // last ')', at field 3. The loop then reads fields 3 through 19, which leaves field 19 in campo.
  std::istringstream campos(stat.substr(stat.rfind(')') + 2));
  std::string campo;
  for (int i = 3; i <= 19; ++i) campos >> campo;
  return std::stoi(campo);
}

TEST(FilhoLinux, PrioridadeAbaixoDoNormalSoNoFilho) {
  const int nosso = ::getpriority(PRIO_PROCESS, 0);
  struct Caso {
    bool baixa;
    int esperado;
  };
  // With low priority the child should have nice 10, or ours if ours is already higher. Without
  // it, the child keeps ours. cat reads /proc/self/stat, so the value read is the child's own.
  for (const Caso c : {Caso{true, std::max(nosso, 10)}, Caso{false, nosso}}) {
    auto f = iniciar({"cat", "/proc/self/stat"}, c.baixa);
    ASSERT_TRUE(f);
    f->fecharEntrada();
    EXPECT_EQ(niceDe(lerTudo(*f)), c.esperado) << "baixa=" << c.baixa;
    EXPECT_EQ(f->esperar(), 0);
  }
  // The child's change must not touch this process's nice value.
  EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), nosso) << "a prioridade deste processo mudou";
}

TEST(FilhoLinux, SoOsTresCanosEAmbienteMinimo) {
  // A descriptor some library left inheritable must not reach the child.
  Descritor herdavel(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(herdavel);
  // $$ is the shell's own pid, so ls lists the child's open descriptors, and env lists its
  // environment. Lines without '=' are descriptor numbers, and the rest are variables.
  auto f = iniciar({"sh", "-c", "ls /proc/$$/fd; env | sort"});
  ASSERT_TRUE(f);
  f->fecharEntrada();
  const auto saida = lerTudo(*f);
  EXPECT_EQ(f->esperar(), 0);
  std::istringstream linhas(saida);
  std::vector<std::string> fds;
  std::vector<std::string> ambiente;
  for (std::string l; std::getline(linhas, l);) {
    (l.find('=') == std::string::npos ? fds : ambiente).push_back(l);
  }
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"})) << saida;
  ASSERT_FALSE(ambiente.empty());
  for (const auto& v : ambiente) {
    const auto nome = v.substr(0, v.find('='));
    // The shell adds PWD of its own.
    EXPECT_TRUE(nome == "PATH" || nome == "LANG" || nome == "LC_ALL" || nome == "PWD") << v;
  }
}

TEST(FilhoLinux, MatarTerminaOFilhoEASaida) {
  auto f = iniciar({"cat"});
  ASSERT_TRUE(f);
  f->matar();
  EXPECT_EQ(lerTudo(*f), "");
  // A child killed by a signal reports 128 plus the signal number, which is 137 for SIGKILL.
  EXPECT_EQ(f->esperar(), 128 + SIGKILL);
  f->matar();  // after it was reaped: nothing happens
}

// The writer is stuck on a full pipe to a child that never reads; closing the input waits for that
// write, which killing the child ends, and SIGPIPE does not take the process down.
TEST(FilhoLinux, FecharEntradaDuranteEscritaBloqueada) {
  // The shell reads a single byte and then sleeps without reading again, so the pipe fills and the
  // writer thread blocks.
  auto f = iniciar({"sh", "-c", "head -c 1 >/dev/null; echo leu; exec sleep 600"});
  ASSERT_TRUE(f);
  Erro resultado;
  // 4 MiB is more than the pipe can hold while the child is not reading.
  std::thread escritor([&] { resultado = f->escrever(bytes(std::string(4 * 1024 * 1024, 'x'))); });
  // The child got bytes: the write is under way.
  std::vector<std::uint8_t> leu(4);
  std::size_t lidos = 0;
  // Reads until the four bytes of "leu\n" arrive, resuming at the offset after each short read.
  while (lidos < leu.size()) {
    auto n = f->ler(std::span(leu).subspan(lidos));
    if (!n || *n == 0) break;
    lidos += *n;
  }
  EXPECT_EQ(std::string(leu.begin(), leu.end()), "leu\n");
  f->fecharEntrada();
  f->matar();
  escritor.join();
  ASSERT_TRUE(resultado.has_value());
  // The blocked write ends with an error that names the broken pipe.
  EXPECT_EQ(resultado->texto, "escrever para o processo filho: Broken pipe");
  EXPECT_EQ(f->escrever(bytes("mais")), falhou("a entrada do processo filho está fechada"));
  EXPECT_EQ(f->esperar(), 128 + SIGKILL);
  sigset_t pendentes;
  sigpending(&pendentes);
  // No SIGPIPE may be left pending in this process.
  EXPECT_EQ(sigismember(&pendentes, SIGPIPE), 0);
}

TEST(FilhoLinux, ProgramaAusente) {
  PedidoFilho p;
  p.argv = {"/caminho/que/nao/existe"};
  auto r = ProcessosLinux{}.iniciar(p);
  ASSERT_FALSE(r.ok());
  // A program that cannot be executed is reported by iniciar itself, with the system's reason
  // appended.
  EXPECT_EQ(r.falha().texto, "não consegui executar /caminho/que/nao/existe: No such file or directory");
}

TEST(FilhoLinux, DestruirMataEEspera) {
  auto f = iniciar({"sleep", "600"});
  ASSERT_TRUE(f);
  // The pid is kept before reset, because the Filho is gone afterwards.
  const auto pid = static_cast<pid_t>(f->id());
  f.reset();
  // Already reaped: there is no child of that number left to wait for.
  int status = 0;
  // ECHILD means no child with that pid is left to reap.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace quorva
