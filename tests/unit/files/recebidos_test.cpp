/*
 * Tests RecebimentoTela, which receives a file as a call to inicio with the name, then dados with
 * chunks, then fim. Data goes to a partial file beside the target in the received folder, and the
 * target is replaced only at fim. Names are cut to their last element, and the policy in
 * teste::AmbienteEnvio can refuse the target or cap its size. fechar discards an unfinished
 * transfer. Outcomes are read from the folder listing and the captured log.
 */
#include "files/recebidos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "unit/files/ambiente_envio.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::escreverArquivo;
using teste::lerArquivo;
using teste::parcialDe;

// Views the string's bytes without copying; the span borrows s, which works at the call sites
// because a temporary string lives until the end of the full call.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class RecebimentoTest : public ::testing::Test {
 protected:
  teste::AmbienteEnvio amb;
  fs::path pasta = amb.disco.recebidos;
  // Built on amb.politica, so later politicaCom calls apply to this receiver, as the limit test
  // relies on.
  RecebimentoTela tela{amb.politica};

  std::vector<std::string> log() { return amb.log.textos(); }
  // The names now in the received-files folder.
  std::vector<std::string> nomes() {
    std::vector<std::string> v;
    // The folder may be absent: a refused target leaves it uncreated.
    if (fs::exists(pasta)) {
      for (const auto& e : fs::directory_iterator(pasta)) v.push_back(e.path().filename().string());
    }
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(RecebimentoTest, ArquivoCompletoSubstituiOAlvoNoFim) {
  // Data with no file open is dropped and leaves no trace.
  tela.dados(bytes("sem arquivo aberto"));
  fs::create_directories(pasta);
  escreverArquivo(pasta / "relatorio.txt", "versão antiga");
  tela.inicio("relatorio.txt");
  tela.dados(bytes("nova "));
  tela.dados(bytes("versão"));
  // Before fim the old content stays; only the partial file has the new bytes.
  EXPECT_EQ(lerArquivo(pasta / "relatorio.txt"), "versão antiga");
  tela.fim();
  EXPECT_EQ(lerArquivo(pasta / "relatorio.txt"), "nova versão");
  EXPECT_EQ(nomes(), std::vector<std::string>{"relatorio.txt"});
  EXPECT_EQ(log(), std::vector<std::string>{"arquivo recebido"});
  // A second fim with nothing open neither writes nor logs.
  tela.fim();
  EXPECT_EQ(log().size(), 1U);
}

struct CasoNome {
  std::string nome;
  std::string gravado;  // empty: refused
  friend void PrintTo(const CasoNome& c, std::ostream* os) { *os << '"' << c.nome << '"'; }
};

class NomeRecebidoTest : public RecebimentoTest, public ::testing::WithParamInterface<CasoNome> {};

TEST_P(NomeRecebidoTest, SoOUltimoElementoContaDentroDaPasta) {
  tela.inicio(GetParam().nome);
  tela.dados(bytes("x"));
  tela.fim();
  if (GetParam().gravado.empty()) {
    EXPECT_EQ(log(), std::vector<std::string>{"arquivo: nome de arquivo inválido"});
    EXPECT_EQ(nomes(), std::vector<std::string>{});
  } else {
    EXPECT_EQ(log(), std::vector<std::string>{"arquivo recebido"});
    EXPECT_EQ(nomes(), std::vector<std::string>{GetParam().gravado});
  }
  // Walks the whole data tree to prove nothing landed outside the folder or in a subfolder of it.
  for (const auto& e : fs::recursive_directory_iterator(amb.dados)) {
    EXPECT_TRUE(e.path() == pasta || e.path().parent_path() == pasta) << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Nomes, NomeRecebidoTest,
                         ::testing::Values(CasoNome{"..\\..\\x.exe", "x.exe"}, CasoNome{"a/b\\c.txt", "c.txt"},
                                           CasoNome{"/etc/passwd", "passwd"}, CasoNome{"", ""},
                                           CasoNome{"pasta/", ""}, CasoNome{"x\\..", ""}, CasoNome{"../.", ""}));

TEST_F(RecebimentoTest, SegundoInicioSemFimDescartaOPrimeiroEmSilencio) {
  fs::create_directories(pasta);
  escreverArquivo(pasta / "a.txt", "a bom");
  tela.inicio("a.txt");
  tela.dados(bytes("metade"));
  // The second inicio drops the first partial file without a log line, and the original a.txt is
  // left as it was.
  tela.inicio("b.txt");
  tela.dados(bytes("b"));
  tela.fim();
  EXPECT_EQ(lerArquivo(pasta / "a.txt"), "a bom");
  EXPECT_EQ(lerArquivo(pasta / "b.txt"), "b");
  EXPECT_EQ(nomes(), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(log(), std::vector<std::string>{"arquivo recebido"});
}

TEST_F(RecebimentoTest, FimDaSessaoRemoveOArquivoInacabado) {
  fs::create_directories(pasta);
  escreverArquivo(pasta / "a.txt", "a bom");
  tela.inicio("a.txt");
  tela.dados(bytes("metade"));
  EXPECT_TRUE(fs::exists(parcialDe(pasta / "a.txt")));
  // fechar removes the partial file; later dados and fim find nothing open and log nothing.
  tela.fechar();
  tela.dados(bytes("depois"));
  tela.fim();
  EXPECT_EQ(nomes(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(lerArquivo(pasta / "a.txt"), "a bom");
  EXPECT_EQ(log(), std::vector<std::string>{});
}

TEST_F(RecebimentoTest, LimiteInterrompeEDescartaAteOProximoInicio) {
  amb.politicaCom(R"({"put_max_mb":1})");
  tela.inicio("grande.bin");
  tela.dados(bytes(std::string(1048576, 'g')));
  // With put_max_mb 1 the cap is 1048576 bytes: the first chunk fills it exactly, this one byte
  // exceeds it, and everything up to the next inicio is discarded with a single log line.
  tela.dados(bytes("!"));
  tela.dados(bytes("mais"));
  tela.fim();
  EXPECT_EQ(nomes(), std::vector<std::string>{});
  EXPECT_EQ(log(), std::vector<std::string>{"política: envio interrompido (limite put_max_mb)"});

  tela.inicio("pequeno.bin");
  tela.dados(bytes(std::string(1048576, 'p')));
  tela.fim();
  // Exactly 1048576 bytes is still accepted.
  EXPECT_EQ(lerArquivo(pasta / "pequeno.bin").size(), 1048576U);
}

TEST_F(RecebimentoTest, AlvoRecusadoPelaPoliticaNaoAbreNada) {
  amb.politicaCom(R"({"somente_leitura":true})");
  tela.inicio("a.txt");
  tela.dados(bytes("x"));
  tela.fim();
  // somente_leitura refuses the target at inicio, so the folder is never even created.
  EXPECT_FALSE(fs::exists(pasta));
  EXPECT_EQ(log(), std::vector<std::string>{
                       "arquivo: caminho bloqueado pela política deste computador (somente leitura)"});
}

}  // namespace
}  // namespace quorva
