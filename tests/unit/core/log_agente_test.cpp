/*
 * Tests the process logs. abrirLogAgente sends what logar and logLinhaComPrefixo write into
 * agent.log in the given folder. It empties an existing file above limiteLogAgenteBytes, forces
 * mode 0600 and refuses a symbolic link. abrirLogServico sends the log to service.log, which is
 * never emptied. Each line is a local time stamp with '/' in the date, then the arguments joined
 * by spaces.
 */
#include "core/log_agente.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/data_hora.h"
#include "base/registro.h"
#include "support/arquivos.h"
#include "support/carimbo.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

// These tests move the process log; it goes back to standard error afterwards.
class LogAgente : public ::testing::Test {
 protected:
  void TearDown() override { direcionarLog(nullptr); }
  PastaTemporaria pasta;
};

// The line must carry the stamp of the moment it was written; the clock may tick in between.
void esperarLinha(const std::string& obtido, const std::string& prefixo, const std::string& antes,
                  const std::string& depois, const std::string& texto) {
  // After the prefix comes a 19-character stamp of the form YYYY/MM/DD HH:MM:SS and a space, so
  // the line must be longer than prefix plus 20.
  EXPECT_TRUE(teste::linhaCarimbada(obtido, prefixo, antes, depois, texto));
  ASSERT_GT(obtido.size(), prefixo.size() + 20);
  EXPECT_TRUE(teste::temFormaDeCarimbo(std::string_view(obtido).substr(prefixo.size(), 19), '/')) << obtido;
}

// esvaziado tells whether opening is expected to empty the existing file.
struct CasoTamanho {
  std::uintmax_t tamanho;
  bool esvaziado;
};
std::ostream& operator<<(std::ostream& os, const CasoTamanho& c) { return os << c.tamanho << " bytes"; }

class TamanhoLogAgente : public LogAgente, public ::testing::WithParamInterface<CasoTamanho> {};

// At exactly 1048576 bytes (1 MiB) the file is kept, and at 1048577 it is emptied. Neither case
// leaves a rotated agent.log.1.
TEST_P(TamanhoLogAgente, EsvaziadoSomenteAcimaDeUmMiB) {
  const std::string antigo(GetParam().tamanho, 'x');
  teste::escreverArquivo(pasta / "agent.log", antigo);

  ASSERT_EQ(abrirLogAgente(pasta.caminho()), Erro{});
  const auto antes = carimboLocal('/');
  logar("agente iniciado:", "PC1", "0123456789abcdef");
  const auto depois = carimboLocal('/');

  auto atual = teste::lerArquivo(pasta / "agent.log");
  // When the file is kept, the old content must be an untouched prefix, and the new line must
  // follow it directly.
  if (!GetParam().esvaziado) {
    ASSERT_EQ(atual.substr(0, antigo.size()), antigo);
    atual = atual.substr(antigo.size());
  }
  esperarLinha(atual, "", antes, depois, "agente iniciado: PC1 0123456789abcdef");
  EXPECT_FALSE(fs::exists(pasta / "agent.log.1"));
}

INSTANTIATE_TEST_SUITE_P(Limite, TamanhoLogAgente,
                         ::testing::Values(CasoTamanho{1048577, true}, CasoTamanho{1048576, false},
                                           CasoTamanho{0, false}));

TEST_F(LogAgente, FormaDasLinhasComEsemPrefixo) {
  ASSERT_EQ(abrirLogAgente(pasta.caminho()), Erro{});
  EXPECT_EQ(teste::modoArquivo(pasta / "agent.log"), 0600u);

  const auto antes = carimboLocal('/');
  logLinhaComPrefixo("mqtt ", "conexão recusada");
  const auto depois = carimboLocal('/');
  esperarLinha(teste::lerArquivo(pasta / "agent.log"), "mqtt ", antes, depois, "conexão recusada");
}

// Both paths, a small file that is kept and a file over the limit that is emptied, must end at
// mode 0600 after starting at 0666.
TEST_F(LogAgente, ArquivoExistenteComModoAmploFicaSoParaODono) {
  for (const bool grande : {false, true}) {
    teste::escreverArquivo(pasta / "agent.log", std::string(grande ? limiteLogAgenteBytes + 1 : 10, 'x'));
    ASSERT_EQ(::chmod((pasta / "agent.log").c_str(), 0666), 0);
    ASSERT_EQ(abrirLogAgente(pasta.caminho()), Erro{});
    EXPECT_EQ(teste::modoArquivo(pasta / "agent.log"), 0600u) << grande;
  }
}

// A failed open returns an error naming the missing path, and the log keeps writing to the file
// opened before.
TEST_F(LogAgente, SemArquivoOLogFicaOndeEstava) {
  ASSERT_EQ(abrirLogAgente(pasta.caminho()), Erro{});
  const auto erro = abrirLogAgente(pasta / "nao-existe");
  ASSERT_TRUE(erro.has_value());
  EXPECT_NE(erro->texto.find("nao-existe/agent.log"), std::string::npos) << erro->texto;

  logar("ainda", "aqui");
  EXPECT_TRUE(teste::lerArquivo(pasta / "agent.log").ends_with(" ainda aqui\n"));
}

// A long-running agent must not fill the disk: the limit also holds between starts.
TEST_F(LogAgente, EsvaziadoTambemDuranteAExecucao) {
  ASSERT_EQ(abrirLogAgente(pasta.caminho()), Erro{});
  const std::string bloco(4096, 'x');
  while (fs::file_size(pasta / "agent.log") <= limiteLogAgenteBytes) logar(bloco);
  logar("depois do limite");
  EXPECT_TRUE(teste::lerArquivo(pasta / "agent.log").ends_with(" depois do limite\n"));
  EXPECT_LT(fs::file_size(pasta / "agent.log"), 100u);
}

// A link planted under the log's name is never followed: the log stays where it was.
TEST_F(LogAgente, LinkPlantadoNaoEhSeguido) {
  teste::escreverArquivo(pasta / "alvo", "intocado");
  fs::create_symlink(pasta / "alvo", pasta / "agent.log");
  EXPECT_TRUE(abrirLogAgente(pasta.caminho()).has_value());
  EXPECT_EQ(teste::lerArquivo(pasta / "alvo"), "intocado");
}

// The file is over the agent limit, yet its old content stays as a prefix and the new line is
// appended.
TEST_F(LogAgente, LogDoServicoNuncaEhEsvaziado) {
  const std::string antigo(limiteLogAgenteBytes + 1, 'x');
  teste::escreverArquivo(pasta / "service.log", antigo);
  ASSERT_EQ(abrirLogServico(pasta.caminho()), Erro{});
  logar("svc.Run:", "falhou");
  const auto atual = teste::lerArquivo(pasta / "service.log");
  ASSERT_EQ(atual.substr(0, antigo.size()), antigo);
  EXPECT_TRUE(atual.ends_with(" svc.Run: falhou\n"));
}

}  // namespace
}  // namespace quorva
