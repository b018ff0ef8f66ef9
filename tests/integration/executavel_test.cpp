// The real executable, started as a user would start it.
#include <gtest/gtest.h>

#include <optional>

#include "core/config.h"
#include "core/senha.h"
#include "platform/linux/posix/processos_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/sanitizadores_filho.h"
#include "support/vazamento.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

class Executavel : public ::testing::Test {
 protected:
  // Without a display (children get none unless asked), with its logs inside the test folder.
  SaidaProcesso rodar(const std::filesystem::path& exe, std::vector<std::string> args,
                      std::optional<std::string> entrada = std::nullopt) {
    PedidoProcesso p;
    p.argv = {exe.string()};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.ambiente = teste::ambienteSanitizadores();
    p.ambiente.push_back("TMPDIR=" + pasta.caminho().string());
    p.ambiente.push_back("ProgramData=" + pasta.caminho().string());
    p.entrada = std::move(entrada);
    p.limite = 60s;
    auto r = ProcessosLinux{}.executar(p);
    EXPECT_TRUE(r.ok()) << r;
    return r.ok() ? *r : SaidaProcesso{};
  }
  SaidaProcesso rodar(std::vector<std::string> args) { return rodar(QUORVA_AGENT_EXE, std::move(args)); }

  // A copy of the program in pastaPrograma, so that the files it keeps beside itself land there.
  static std::filesystem::path copiarPrograma(const teste::PastaTemporaria& pastaPrograma) {
    const auto copia = pastaPrograma / "quorva-agent";
    std::filesystem::copy_file(QUORVA_AGENT_EXE, copia);
    return copia;
  }

  std::string logTemporario() { return teste::lerArquivo(pasta / "RadiruZizoAccess-instalador.log"); }

  teste::PastaTemporaria pasta;
};

TEST_F(Executavel, SenhaSemNovaSenhaMostraOUso) {
  const auto s = rodar({"senha"});
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.saida, "RadiruZizo Access\nUso: quorva-agent.exe senha NOVASENHA\n");
  const std::string log = logTemporario();
  EXPECT_NE(log.find(" início: RadiruZizo Access 1.8.8 | Linux "), std::string::npos) << log;
  EXPECT_NE(log.find(" | args=1 | exe=" QUORVA_AGENT_EXE "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" mensagem: RadiruZizo Access | Uso: quorva-agent.exe senha NOVASENHA\n"), std::string::npos)
      << log;
}

TEST_F(Executavel, PapelAusenteSaiComErro) {
  const auto s = rodar({"service"});
  EXPECT_EQ(s.codigo, 3);
  EXPECT_EQ(s.saida, "quorva-agent: a função \"service\" não está disponível nesta versão do programa\n");
}

TEST_F(Executavel, AgenteSemConfigTerminaComCodigoUm) {
  // A copy beside which there is no config.json: the agent log lands in the test folder.
  const auto r = rodar(copiarPrograma(pasta), {"run"});
  EXPECT_EQ(r.codigo, 1);
  const std::string log = teste::lerArquivo(pasta / "agent.log");
  EXPECT_NE(log.find(" config: "), std::string::npos) << log;
}

// The elevated copy as pkexec starts it: "senha -" with the new password on standard input.
TEST_F(Executavel, SenhaDaEntradaPadraoTrocaASenha) {
  const auto copia = copiarPrograma(pasta);
  teste::escreverArquivo(pasta / "config.json",
                         serializarConfig({"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1", ""}));
  const auto r = rodar(copia, {"senha", "-"}, "Segredo-Novo-77\n");
  EXPECT_EQ(r.codigo, 0);
  // The service restart fails here (no such unit); its outcome is not the command's business.
  EXPECT_EQ(r.saida, "RadiruZizo Access\nSenha de acesso alterada.\n");
  auto lida = loadConfig(pasta.caminho());
  ASSERT_TRUE(lida.ok()) << lida;
  EXPECT_EQ(lida->PW, hashPW("0123456789abcdef", "Segredo-Novo-77"));
}

// A config.json cut inside the key and an implantacao.json with a bad byte in the default password:
// the agent refuses to start, and neither its log nor its output holds a piece of the secret.
TEST_F(Executavel, ArquivoMalFormadoNaoPoeOSegredoNoLog) {
  const std::string chave = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
  const std::string senha = "Kx7-Qw9#Zp4!mV";
  struct Caso {
    std::string arquivo, conteudo, segredo, linha;
  };
  for (const auto& c : {
           Caso{"config.json", "{\n  \"id\": \"0123456789abcdef\",\n  \"key\": \"" + chave.substr(0, 30), chave,
                " config: config.json inválido: erro de sintaxe na linha 3, coluna "},
           Caso{"implantacao.json", "{\"senha_padrao\": \"" + senha.substr(0, 7) + "\x01" + senha.substr(7) + "\"}",
                senha, " implantação: implantacao.json inválido: erro de sintaxe na linha 1, coluna "},
       }) {
    teste::PastaTemporaria pastaAgente;
    const auto copia = copiarPrograma(pastaAgente);
    teste::escreverArquivo(pastaAgente / c.arquivo, c.conteudo);
    std::filesystem::permissions(pastaAgente / c.arquivo,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto r = rodar(copia, {"run"});
    EXPECT_EQ(r.codigo, 1) << c.arquivo;
    const std::string log = teste::lerArquivo(pastaAgente / "agent.log");
    EXPECT_NE(log.find(c.linha), std::string::npos) << log;
    EXPECT_EQ(teste::trechoVazado(log, c.segredo), std::nullopt) << log;
    EXPECT_EQ(teste::trechoVazado(r.saida, c.segredo), std::nullopt) << r.saida;
  }
}

}  // namespace
}  // namespace quorva
