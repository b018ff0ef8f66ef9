// The three ways to the copied files, the cliplist helper run as a real child, and the cliplist
// command itself.
#include "clipboard/lista_arquivos.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "clipboard/cliplist.h"
#include "platform/linux/posix/processos_linux.h"
#include "support/captura_log.h"
#include "unit/clipboard/ambiente_teste.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Lista = std::vector<std::string>;

class ListaArquivos : public ::testing::Test {
 protected:
  teste::AmbienteTesteArea t;
  teste::CapturaLog log;
};

TEST_F(ListaArquivos, ListaSimplesRespondeSemOutrosCaminhos) {
  t.estado->copiarArquivos({"/a", "/b"});
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(t.a), (Lista{"/a", "/b"}));
  EXPECT_EQ(t.estado->leiturasDono, 0);
  EXPECT_TRUE(t.processos.chamadasComoUsuario.empty());
}

TEST_F(ListaArquivos, ListaDoDonoQuandoNaoHaSimples) {
  t.estado->dono = Lista{"/do/dono"};
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(t.a), Lista{"/do/dono"});
  EXPECT_TRUE(t.processos.chamadasComoUsuario.empty());
}

TEST_F(ListaArquivos, AjudanteComoUsuarioPorUltimo) {
  t.processos.comoUsuario = [](const PedidoProcesso&) -> Resultado<SaidaProcesso> {
    return SaidaProcesso{0, "/x/um\n", false};
  };
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(t.a), Lista{"/x/um"});
  ASSERT_EQ(t.processos.chamadasComoUsuario.size(), 1u);
  EXPECT_EQ(t.processos.chamadasComoUsuario[0].argv, (Lista{"/opt/RadiruZizoAccess/quorva-agent", "cliplist"}));
  EXPECT_EQ(t.processos.chamadasComoUsuario[0].limite, 6000ms);
}

TEST_F(ListaArquivos, SemNenhumCaminhoLogaEFicaVazia) {
  t.estado->copiarTexto("só texto");
  t.estado->formatosPresentes = {"TARGETS", "UTF8_STRING"};
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(t.a), Lista{});
  EXPECT_EQ(log.textos(),
            (Lista{"área de transferência (arquivos como usuário): sem usuário na sessão",
                   "área de transferência: sem lista de arquivos (text/uri-list); formatos presentes: TARGETS,UTF8_STRING"}));
}

TEST_F(ListaArquivos, SoAAberturaFalhaEhErro) {
  t.estado->erroDiretos = falhou("não abriu");
  EXPECT_EQ(arquivosDaAreaDeTransferencia(t.a).falha().texto, "não abriu");
  // Without a desktop: empty, no error, and no helper either.
  t.mesa.fabricaArea = nullptr;
  TarefaMesa semMesa{t.mesa};
  AmbienteArea semArea{semMesa, t.memoria, t.politica, t.processos, ""};
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(semArea), Lista{});
  EXPECT_TRUE(t.processos.chamadasComoUsuario.empty());
}

// The helper as a real child: a script in place of the agent, run as the test's own user.
class AjudanteReal : public ListaArquivos {
 protected:
  void script(const std::string& corpo) {
    const auto arquivo = t.pasta / "ajudante.sh";
    teste::escreverArquivo(arquivo, "#!/bin/sh\n" + corpo);
    std::filesystem::permissions(arquivo, std::filesystem::perms(0700));
    t.a.executavel = arquivo;
    t.processos.comoUsuario = [this](const PedidoProcesso& p) { return linux.executar(p); };
  }
  ProcessosLinux linux;
};

TEST_F(AjudanteReal, CrlfELinhaEmBrancoDaoDoisCaminhos) {
  script("[ \"$1\" = cliplist ] || exit 9\nprintf '/a b/um\\r\\n  /dois  \\r\\n\\r\\n'\n");
  EXPECT_EQ(*arquivosComoUsuario(t.processos, t.a.executavel, 6000ms), (Lista{"/a b/um", "/dois"}));
}

TEST_F(AjudanteReal, SaidaDoisViraLinhasDeLog) {
  script("echo 'sem lista de arquivos no objeto' >&2\nexit 2\n");
  t.estado->formatosPresentes = {"UTF8_STRING"};
  EXPECT_EQ(*arquivosDaAreaDeTransferencia(t.a), Lista{});
  EXPECT_EQ(log.textos(),
            (Lista{"área de transferência (arquivos como usuário): ajudante do usuário: sem lista de arquivos no objeto",
                   "área de transferência: sem lista de arquivos (text/uri-list); formatos presentes: UTF8_STRING"}));
}

TEST_F(AjudanteReal, AjudantePresoEhMortoNoLimite) {
  script("exec sleep 60\n");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(arquivosComoUsuario(t.processos, t.a.executavel, 200ms).falha().texto,
            "tempo esgotado ao ler a lista como usuário");
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 30s);
  EXPECT_EQ(TemposArea{}.limiteComoUsuario, 6000ms);
}

// A helper's output read up to what a list can hold: 200 paths of the longest length, each with a
// line end. Past that it is stopped at once, whatever its time limit.
TEST_F(AjudanteReal, SaidaLidaAteOTamanhoDeUmaLista) {
  const std::string longo(kMaximoBytesCaminho, 'a');
  std::string cheia;
  for (std::size_t i = 0; i < kMaximoArquivosLista; ++i) cheia += '/' + longo.substr(1) + "\r\n";
  ASSERT_EQ(cheia.size(), kMaximoSaidaCliplist);
  teste::escreverArquivo(t.pasta / "cheia.txt", cheia);
  teste::escreverArquivo(t.pasta / "demais.txt", cheia + "/");

  struct Caso {
    const char* nome;
    std::string corpo;
    std::optional<std::size_t> caminhos;  // nothing: the list fails as too long
  };
  const Caso casos[] = {
      {"lista no limite", "exec cat " + (t.pasta / "cheia.txt").string() + "\n", kMaximoArquivosLista},
      {"um byte além", "exec cat " + (t.pasta / "demais.txt").string() + "\n", std::nullopt},
      {"sem fim", "while :; do echo /sem/fim; done\n", std::nullopt},
      {"sem fim, rápido", "exec yes /sem/fim\n", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    script(c.corpo);
    // The whole time limit of the helper: a cut by time would read "tempo esgotado".
    const auto lista = arquivosComoUsuario(t.processos, t.a.executavel, TemposArea{}.limiteComoUsuario);
    if (c.caminhos) {
      ASSERT_TRUE(lista) << lista.falha().texto;
      EXPECT_EQ(lista->size(), *c.caminhos);
      EXPECT_EQ(lista->front(), '/' + longo.substr(1));
    } else {
      ASSERT_FALSE(lista);
      EXPECT_EQ(lista.falha().texto, "saída grande demais ao ler a lista como usuário");
    }
  }
  EXPECT_EQ(kMaximoSaidaCliplist, 200u * 4097u);
}

// The cliplist command over the fake clipboard.
TEST_F(ListaArquivos, ComandoCliplist) {
  struct Caso {
    std::function<void()> preparar;
    int codigo;
    std::string saida;
    std::string erros;
  };
  const Caso casos[] = {
      {[&] { t.estado->copiarArquivos({"/a", "/b c"}); }, 0, "/a\n/b c\n", ""},
      // What could not be a line of the output, or a path this system opens, is left out.
      {[&] {
         t.estado->copiarArquivos({"/um\ndois", std::string(kMaximoBytesCaminho + 1, 'x'), "/tres\r",
                                   std::string(kMaximoBytesCaminho, 'y'), "/quatro"});
       },
       0, std::string(kMaximoBytesCaminho, 'y') + "\n/quatro\n", ""},
      {[&] {
         t.estado->copiarTexto("x");
         t.estado->dono = Lista{"/do/dono"};
       },
       0, "/do/dono\n", ""},
      {[&] { t.estado->dono = Falha{"sem lista de arquivos no objeto"}; }, 2, "", "sem lista de arquivos no objeto\n"},
      {[&] { t.estado->erroDiretos = falhou("não abriu"); }, 2, "", "não abriu\n"},
      {[&] { t.mesa.fabricaArea = nullptr; }, 2, "", "sem área de transferência nesta sessão\n"},
  };
  for (const auto& c : casos) {
    c.preparar();
    std::ostringstream saida, erros;
    EXPECT_EQ(cmdClipList(t.mesa, saida, erros), c.codigo) << c.saida << c.erros;
    EXPECT_EQ(saida.str(), c.saida);
    EXPECT_EQ(erros.str(), c.erros);
  }
}

}  // namespace
}  // namespace quorva
