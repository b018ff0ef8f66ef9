// The programs the agent opens with its own rights: ending one ends everything it started, however
// far that went, and none outlives the process that opened it.
#include "platform/linux/posix/programa_guardado.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/posix/descritor.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// A program whose whole tree writes to a FIFO: each of its processes holds the write end, so the
// test reads a line once the tree is up and sees the FIFO hang up once none of them is left.
class ArvoreNoFifo {
 public:
  ArvoreNoFifo() {
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    leitura_ = Descritor(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_TRUE(leitura_);
  }

  // sh with a child, one in a session of its own, an orphan, and one that ignores the polite
  // signals; then "pronto", and `ultimaLinha`.
  ProgramaFilho programa(const std::string& ultimaLinha) const {
    const std::string script = "exec 3>" + fifo_.string() +
                               "\n"
                               "sleep 600 &\n"
                               "setsid sleep 600 &\n"
                               "( sleep 600 & )\n"
                               "sh -c 'trap \"\" HUP TERM INT; exec sleep 600' &\n"
                               "echo pronto >&3\n" +
                               ultimaLinha + "\n";
    auto p = prepararFilho({"sh", "-c", script}, {});
    EXPECT_TRUE(p) << p.falha().texto;
    return *p;
  }

  const std::filesystem::path& fifo() const { return fifo_; }

  // Waits for the program's line.
  bool esperarPronto(std::chrono::milliseconds limite) {
    std::string lido;
    return esperar(limite, [&](short) {
      char buf[64];
      for (ssize_t n; (n = ::read(leitura_.get(), buf, sizeof buf)) > 0;) lido.append(buf, static_cast<std::size_t>(n));
      return lido.find("pronto\n") != std::string::npos;
    });
  }

  // Waits until no process holds the write end any more.
  bool esperarFim(std::chrono::milliseconds limite) {
    return esperar(limite, [&](short eventos) {
      char buf[64];
      while (::read(leitura_.get(), buf, sizeof buf) > 0) {
      }
      return (eventos & POLLHUP) != 0;
    });
  }

 private:
  // Polls the FIFO until `pronto` accepts what it reports (its poll events), or the time runs out.
  bool esperar(std::chrono::milliseconds limite, const std::function<bool(short)>& pronto) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0) return false;
      pollfd p{leitura_.get(), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(resta.count())) > 0 && pronto(p.revents)) return true;
    }
  }

  teste::PastaTemporaria pasta_;
  const std::filesystem::path fifo_ = pasta_ / "arvore";
  Descritor leitura_;
};

// Each way a program ends takes its whole tree with it.
TEST(ProgramaGuardado, FimDoProgramaLevaTodaASuaArvore) {
  struct Caso {
    const char* nome;
    const char* ultimaLinha;  // of the program's script, once its tree is up
    bool soltar;              // the one who asked lets it go
  };
  const Caso casos[] = {
      {"quem pediu o solta", "wait", true},
      // The program ends by itself (the user closed the terminal): what it left behind goes too.
      {"o programa acaba", "exit 0", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ArvoreNoFifo arvore;
    auto aberto = abrirProgramaGuardado(arvore.programa(c.ultimaLinha));
    ASSERT_TRUE(aberto) << aberto.falha().texto;
    std::unique_ptr<FerramentaAberta> programa = std::move(*aberto);
    ASSERT_TRUE(arvore.esperarPronto(20s));
    if (c.soltar) programa.reset();
    EXPECT_TRUE(arvore.esperarFim(20s)) << "parte da árvore sobreviveu";
  }
}

TEST(ProgramaGuardado, ProgramaQueNaoExecutaFalhaNaHora) {
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta / "nao-executavel";
  { std::ofstream(arquivo) << "#!/bin/sh\n"; }
  const auto aberto = abrirProgramaGuardado(ProgramaFilho{{"nao-executavel"}, arquivo.string(), {}});
  ASSERT_FALSE(aberto);
  EXPECT_EQ(aberto.falha().texto, "não consegui executar nao-executavel: Permission denied");
}

// The process that opened the program dies without a word (SIGKILL): the program dies with it.
TEST(ProgramaGuardadoDeathTest, MorteDoProcessoLevaOPrograma) {
  // Forked only, not run again from the start: the child must write to this test's FIFO.
  GTEST_FLAG_SET(death_test_style, "fast");
  ArvoreNoFifo arvore;
  const ProgramaFilho programa = arvore.programa("wait");
  EXPECT_EXIT(
      {
        auto aberto = abrirProgramaGuardado(programa);
        if (!aberto) ::_exit(2);
        // The tree is up once its line comes.
        const int leitura = ::open(arvore.fifo().c_str(), O_RDONLY | O_CLOEXEC);
        char buf[16];
        if (leitura < 0 || ::read(leitura, buf, sizeof buf) <= 0) ::_exit(3);
        ::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(arvore.esperarFim(20s)) << "parte da árvore sobreviveu ao processo que a abriu";
}

}  // namespace
}  // namespace quorva
