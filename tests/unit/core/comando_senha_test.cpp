/*
 * Tests setPassword, which finds config.json beside the program, checks the new password against
 * the rules, writes its hash, restarts the service and reports the outcome in a message box. When
 * the process is not admin, it writes nothing itself and instead asks for an elevated copy. The
 * fixture writes a config holding a known old hash and keeps its exact text, so each test can
 * check whether the file changed. LimiteDeArquivo forces the write to fail, which shows that a
 * failed write leaves the service alone. The last test covers how the elevated copy reads the
 * password back from standard input.
 */
#include "core/comando_senha.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <sstream>

#include "core/config.h"
#include "core/senha.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using Caixas = std::vector<std::pair<std::string, std::string>>;

// Lets the process write only a few bytes into any file, so that writing config.json fails even for
// root, and puts everything back when it ends.
class LimiteDeArquivo {
 public:
  // Saves the current limit and signal handler first, so the destructor can restore both; ok_ is
  // false when setrlimit refuses, and the test asserts on it before relying on the limit.
  explicit LimiteDeArquivo(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &antigo_);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with EFBIG instead, which reaches the message as "File too large".
    sinalAntigo_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit novo = antigo_;
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
    // back even without privileges.
    novo.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &novo) == 0;
  }
  // The limit is lifted before the old handler returns, so no write in between can raise SIGXFSZ
  // under the default action.
  ~LimiteDeArquivo() {
    ::setrlimit(RLIMIT_FSIZE, &antigo_);
    std::signal(SIGXFSZ, sinalAntigo_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit antigo_{};
  void (*sinalAntigo_)(int) = nullptr;
  bool ok_ = false;
};

class SetPassword : public ::testing::Test {
 protected:
  void SetUp() override {
    // A hash of a known old password gives config.json a fixed prior content, and textoAntes lets
    // tests show it is untouched.
    config.PW = hashPW(config.ID, "senha-antiga-1");
    ASSERT_EQ(gravarConfig(programa, config, falsa.protecao), Erro{});
    textoAntes = teste::lerArquivo(programa / "config.json");
    // Cleared after the fixture's own write, so tests see only the protection calls made by
    // setPassword.
    falsa.protecao.protegidos.clear();
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  std::filesystem::path programa = falsa.sistema.exe.parent_path();
  Config config{"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1", ""};
  std::string textoAntes;
};

// The password travels on the elevated copy's standard input, never in its arguments.
TEST_F(SetPassword, SemElevacaoRelancaComASenhaNaEntradaPadrao) {
  falsa.sistema.admin = false;
  setPassword(falsa.plataforma, "senha-nova-22");
  // The arguments are "senha" and "-", and the input is the password plus one "\n", which
  // lerSenhaDaEntrada strips again.
  EXPECT_EQ(falsa.elevacao.pedidos,
            (std::vector<teste::ElevacaoFalsa::Pedido>{{{"senha", "-"}, "senha-nova-22\n"}}));
  EXPECT_TRUE(falsa.caixa.mostradas.empty());
  EXPECT_TRUE(falsa.servico.passos.empty());
  EXPECT_EQ(teste::lerArquivo(programa / "config.json"), textoAntes);
}

TEST_F(SetPassword, SemInstalacao) {
  // With config.json gone, setPassword stops at the message: no elevation, no service step, and no
  // new file is created.
  std::filesystem::remove(programa / "config.json");
  setPassword(falsa.plataforma, "senha-nova-22");
  EXPECT_EQ(falsa.caixa.mostradas, (Caixas{{"RadiruZizo Access", "Não encontrei a instalação."}}));
  EXPECT_TRUE(falsa.servico.passos.empty());
  EXPECT_TRUE(falsa.elevacao.pedidos.empty());
  EXPECT_FALSE(std::filesystem::exists(programa / "config.json"));
}

TEST_F(SetPassword, SenhaRecusadaPelasRegras) {
  // "curta12" has 7 characters, one short of the 8-character rule, so the rule's own text appears
  // after the "Senha não alterada" prefix.
  setPassword(falsa.plataforma, "curta12");
  EXPECT_EQ(falsa.caixa.mostradas,
            (Caixas{{"RadiruZizo Access", "Senha não alterada: a senha precisa ter pelo menos 8 caracteres"}}));
  EXPECT_TRUE(falsa.servico.passos.empty());
  EXPECT_EQ(teste::lerArquivo(programa / "config.json"), textoAntes);
}

TEST_F(SetPassword, FalhaAoGravarNaoMexeNoServico) {
  {
    // 16 bytes is far below the serialized config, so the write fails; the inner block ends the
    // limit before the file is read back.
    LimiteDeArquivo limite(16);
    ASSERT_TRUE(limite.ok());
    setPassword(falsa.plataforma, "senha-nova-22");
  }
  EXPECT_EQ(falsa.caixa.mostradas,
            (Caixas{{"RadiruZizo Access",
                     "Senha não alterada: não foi possível gravar " + (programa / "config.json").string() +
                         ": File too large"}}));
  EXPECT_TRUE(falsa.servico.passos.empty());
  EXPECT_TRUE(falsa.protecao.protegidos.empty());
  EXPECT_EQ(teste::lerArquivo(programa / "config.json"), textoAntes);
  // Only config.json is left in the folder, so a failed write leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(programa), std::filesystem::directory_iterator{}), 1);
}

TEST_F(SetPassword, SucessoGravaReiniciaOServicoEAvisa) {
  // Timed because the service gets two seconds between stop and start.
  const auto inicio = std::chrono::steady_clock::now();
  setPassword(falsa.plataforma, "senha-nova-22");
  const auto decorrido = std::chrono::steady_clock::now() - inicio;
  Config esperado = config;
  esperado.PW = hashPW(config.ID, "senha-nova-22");
  EXPECT_EQ(teste::lerArquivo(programa / "config.json"), serializarConfig(esperado));
  EXPECT_EQ(falsa.protecao.protegidos, std::vector<std::filesystem::path>{programa / "config.json"});
  EXPECT_EQ(falsa.servico.passos, (std::vector<std::string>{"parar", "iniciar"}));
  // The service gets two seconds between stop and start.
  EXPECT_GE(decorrido, std::chrono::seconds(2));
  EXPECT_EQ(falsa.caixa.mostradas, (Caixas{{"RadiruZizo Access", "Senha de acesso alterada."}}));
}

TEST(LerSenhaDaEntrada, TiraSoUmaQuebraDeLinhaFinal) {
  // Only one final "\n" is removed: a second "\n" stays, the "\r" of a CRLF line stays, and empty
  // input gives an empty password.
  const std::pair<std::string, std::string> casos[] = {
      {"senha-nova-22\n", "senha-nova-22"}, {"senha-nova-22", "senha-nova-22"}, {"senha-nova-22\n\n", "senha-nova-22\n"},
      {"com espaço \r\n", "com espaço \r"},  {"", ""},
  };
  for (const auto& [entrada, senha] : casos) {
    std::istringstream fluxo(entrada);
    EXPECT_EQ(lerSenhaDaEntrada(fluxo), senha) << entrada;
  }
}

}  // namespace
}  // namespace quorva
