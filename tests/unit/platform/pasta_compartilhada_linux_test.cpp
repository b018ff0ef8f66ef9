#include "platform/linux/posix/pasta_compartilhada_linux.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::escreverArquivo;
using teste::estadoArquivo;
using teste::PastaTemporaria;

constexpr uid_t uidUsuario = 65534;  // nobody

// Users read everything and create their own files; what SYSTEM writes stays SYSTEM's.
TEST(ArgumentosAbrirAosUsuarios, UsuariosLeemECriamSemAlterarOQueOSistemaGrava) {
  EXPECT_EQ(argumentosAbrirAosUsuarios(R"(C:\ProgramData\RadiruZizoAccess)"),
            (std::vector<std::string>{"icacls", R"(C:\ProgramData\RadiruZizoAccess)", "/grant",
                                      "*S-1-5-32-545:(OI)(CI)RX", "/grant", "*S-1-5-32-545:(WD,AD)", "/grant",
                                      "*S-1-3-0:(OI)(CI)(IO)F"}));
}

class PastaCompartilhadaLinuxTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "these tests change owners and need root";
    // Other accounts must be able to reach the folder under test.
    ASSERT_EQ(::chmod(raiz.caminho().c_str(), 0755), 0);
    ASSERT_TRUE(fs::create_directory(dados));
    ASSERT_EQ(::chown(dados.c_str(), uidUsuario, uidUsuario), 0);
    ASSERT_EQ(::chmod(dados.c_str(), 0755), 0);
  }
  PastaTemporaria raiz;
  fs::path dados = raiz / "RadiruZizoAccess";
  PastaCompartilhadaLinux compartilhada;
};

TEST_F(PastaCompartilhadaLinuxTeste, DonoRootEModo1777) {
  ASSERT_EQ(compartilhada.abrirAosUsuarios(dados), Erro{});
  const auto st = estadoArquivo(dados);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 01777u);
  // Again on a folder already open.
  EXPECT_EQ(compartilhada.abrirAosUsuarios(dados), Erro{});
}

// What an ordinary account can do in the open folder, run in a child that drops to that account.
// Exit code: bit 0 creating its own file failed, bit 1 removing root's file succeeded, bit 2
// replacing root's file succeeded.
int comoUsuario(const fs::path& pasta) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(uidUsuario) != 0 || ::setuid(uidUsuario) != 0) ::_exit(64);
    int r = 0;
    const int fd = ::open((pasta / "atualizar.req").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) r |= 1;
    if (fd >= 0) ::close(fd);
    if (::unlink((pasta / "status.json").c_str()) == 0) r |= 2;
    if (::rename((pasta / "atualizar.req").c_str(), (pasta / "status.json").c_str()) == 0) r |= 4;
    ::_exit(r);
  }
  int estadoFilho = 0;
  if (pid < 0 || ::waitpid(pid, &estadoFilho, 0) != pid || !WIFEXITED(estadoFilho)) return -1;
  return WEXITSTATUS(estadoFilho);
}

TEST_F(PastaCompartilhadaLinuxTeste, UsuariosCriamArquivosMasNaoMexemNosDoRoot) {
  ASSERT_EQ(compartilhada.abrirAosUsuarios(dados), Erro{});
  escreverArquivo(dados / "status.json", "{}");
  EXPECT_EQ(comoUsuario(dados), 0);
  EXPECT_TRUE(fs::exists(dados / "atualizar.req"));
  EXPECT_EQ(estadoArquivo(dados / "status.json").st_uid, 0u);
}

TEST_F(PastaCompartilhadaLinuxTeste, CaminhosQueNaoSaoPastaFalham) {
  escreverArquivo(raiz / "arquivo", "x");
  fs::create_directory_symlink(dados, raiz / "link");
  for (const auto& p : {raiz / "nao-existe", raiz / "arquivo", raiz / "link"}) {
    const auto erro = compartilhada.abrirAosUsuarios(p);
    ASSERT_TRUE(erro.has_value()) << p;
    EXPECT_NE(erro->texto.find(p.string()), std::string::npos) << erro->texto;
  }
  // The folder behind the link was left alone.
  EXPECT_EQ(estadoArquivo(dados).st_uid, uidUsuario);
  EXPECT_EQ(estadoArquivo(dados).st_mode & 07777, 0755u);
}

}  // namespace
}  // namespace quorva
