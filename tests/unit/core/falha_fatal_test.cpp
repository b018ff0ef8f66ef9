#include "core/falha_fatal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/log_instalador.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

// Exported and kept out of line so that the stack of the report can name them.
namespace quorva::teste {

[[gnu::noinline]] void lancarFalhaDeTeste() { throw std::runtime_error("falha de teste"); }

[[gnu::noinline]] void provocarSinalDeTeste(int sinal) {
  // Using the result keeps the call from becoming a jump that leaves no frame of its own.
  volatile int r = ::raise(sinal);
  (void)r;
}

}  // namespace quorva::teste

namespace quorva {
namespace {

// The report is checked in the parent: the child, a fork of this process, writes the installer log
// under the same temporary folder, and msgBox logs the box text it shows.
class FalhaFatal : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  // funcao: how the stack names the faulting function (readable for an exception; as the executable
  // exports it for a signal, whose report allocates nothing).
  void conferirRelato(const std::string& valor, const std::string& funcao) {
    const auto caminhos = caminhosLogInstalador(falsa.sistema);
    const std::string log = teste::lerArquivo(caminhos[0]);
    const std::string cabeca = " FALHA FATAL: " + valor + "\n#0 ";
    const auto pos = log.find(cabeca);
    ASSERT_NE(pos, std::string::npos) << log;
    const auto fimPilha = log.find(" mensagem: ", pos);
    ASSERT_NE(fimPilha, std::string::npos) << log;
    EXPECT_NE(log.substr(pos, fimPilha - pos).find(funcao), std::string::npos) << "pilha sem " << funcao << ":\n" << log;
    EXPECT_NE(log.find(" mensagem: RadiruZizo Access | O programa encontrou um erro e precisou parar. /  / "
                       "Detalhes gravados em: / " +
                       caminhos[0].string() + " /  / Envie esse arquivo ao suporte Quorva.\n"),
              std::string::npos)
        << log;
    // Both files get the report.
    EXPECT_NE(teste::lerArquivo(caminhos[1]).find(cabeca), std::string::npos);
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
};

TEST_F(FalhaFatal, ExcecaoSemTratamentoTerminaComCodigo1) {
  std::filesystem::create_directories(pasta / "ProgramData" / "RadiruZizoAccess");
  EXPECT_EXIT(
      {
        instalarTratarFalhaFatal(falsa.plataforma);
        // Escaping a thread function reaches std::terminate before any unwinding, as escaping
        // main does; the death-test machinery would catch it on this thread.
        std::thread([] { teste::lancarFalhaDeTeste(); }).join();
      },
      ::testing::ExitedWithCode(1), "");
  conferirRelato("falha de teste", "quorva::teste::lancarFalhaDeTeste()");
}

struct CasoSinal {
  int sinal;
  const char* nome;
};

class FalhaFatalSinal : public FalhaFatal, public ::testing::WithParamInterface<CasoSinal> {};

TEST_P(FalhaFatalSinal, SinalFatalTerminaComCodigo1) {
  std::filesystem::create_directories(pasta / "ProgramData" / "RadiruZizoAccess");
  const int sinal = GetParam().sinal;
  EXPECT_EXIT(
      {
        instalarTratarFalhaFatal(falsa.plataforma);
        teste::provocarSinalDeTeste(sinal);
      },
      ::testing::ExitedWithCode(1), "");
  conferirRelato(std::string("sinal ") + GetParam().nome, "_ZN6quorva5teste20provocarSinalDeTesteEi");
}

// A crashed agent must end at once, so that its supervisor restarts it, whatever the box does: the
// box runs in a process of its own that outlives this one.
TEST_F(FalhaFatal, CaixaNaoSeguraOProcessoQueCaiu) {
  std::filesystem::create_directories(pasta / "ProgramData" / "RadiruZizoAccess");
  falsa.caixa.bloqueio = std::chrono::minutes(5);
  const auto marca = pasta / "caixa-mostrada";
  falsa.caixa.comando = {"/bin/sh", "-c", "echo \"$1\" > '" + marca.string() + "'; sleep 30", "caixa"};
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        instalarTratarFalhaFatal(falsa.plataforma);
        teste::provocarSinalDeTeste(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
  // The box's process got the title and starts even though this one is gone.
  for (int i = 0; i < 100 && !std::filesystem::exists(marca); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(teste::lerArquivo(marca), "RadiruZizo Access\n");
}

INSTANTIATE_TEST_SUITE_P(Sinais, FalhaFatalSinal,
                         ::testing::Values(CasoSinal{SIGSEGV, "SIGSEGV"}, CasoSinal{SIGBUS, "SIGBUS"},
                                           CasoSinal{SIGFPE, "SIGFPE"}, CasoSinal{SIGILL, "SIGILL"},
                                           CasoSinal{SIGABRT, "SIGABRT"}));

}  // namespace
}  // namespace quorva
