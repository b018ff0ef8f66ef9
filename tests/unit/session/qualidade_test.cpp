/*
 * Tests the quality log. Each line gets a local timestamp and is appended to qualidade.log in a
 * chosen folder. Once the file is over limiteQualidadeBytes, it moves to qualidade.log.1 before
 * the next write. Files older than seven days are removed, but only on the first write. A folder
 * that cannot be written drops lines silently until it becomes usable. Concurrent writers never
 * produce partial lines. The helpers age a file, split text into lines, and match a stamped line
 * against stamps taken before and after the write.
 */
#include "session/qualidade.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/data_hora.h"
#include "support/arquivos.h"
#include "support/carimbo.h"
#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

// Sets the modification time back by whole days: 8 gives now minus 192 hours, which crosses the
// seven-day check.
void envelhecer(const fs::path& p, int dias) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * dias));
}

std::vector<std::string> linhas(const std::string& texto) {
  std::vector<std::string> v;
  std::istringstream in(texto);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The line must carry the stamp of the moment it was written; the clock may tick in between.
void esperarLinha(const std::string& obtido, const std::string& antes, const std::string& depois,
                  const std::string& texto) {
  EXPECT_TRUE(teste::linhaCarimbada(obtido, "", antes, depois, texto));
}

TEST(LogQualidade, LogQFormataEGravaUmaLinhaNaPastaDefinida) {
  PastaTemporaria pasta;
  definirPastaQualidade(pasta.caminho());
  const auto antes = carimboLocal('-');
  // logQ takes printf conversions plus %v, which prints the bool as true: 7.25 with %.1f gives
  // 7.2, and %% gives a single percent sign.
  logQ("taxa de quadros %.1f -> %d%% (%s, %v)", 7.25, 5, "vp8", true);
  const auto depois = carimboLocal('-');
  esperarLinha(teste::lerArquivo(pasta / "qualidade.log"), antes, depois, "taxa de quadros 7.2 -> 5% (vp8, true)");

  EXPECT_EQ(teste::modoArquivo(pasta / "qualidade.log"), 0644u);
  EXPECT_TRUE(teste::temFormaDeCarimbo(antes, '-')) << antes;
  definirPastaQualidade(pasta / "ausente");
}

struct CasoTamanho {
  std::uintmax_t tamanho;
  bool roda;
};
std::ostream& operator<<(std::ostream& os, const CasoTamanho& c) { return os << c.tamanho << " bytes"; }

class TamanhoQualidade : public ::testing::TestWithParam<CasoTamanho> {};

// The sizes straddle the limit of 262,144 bytes: a file one byte over moves to .1 before the new
// line is written, while a file exactly at the limit, or empty, just gets the line appended.
TEST_P(TamanhoQualidade, RodaSomenteAcimaDoLimite) {
  PastaTemporaria pasta;
  const std::string antigo(GetParam().tamanho, 'x');
  teste::escreverArquivo(pasta / "qualidade.log", antigo);

  LogQualidade log(pasta.caminho());
  const auto antes = carimboLocal('-');
  log.escrever("linha nova");
  const auto depois = carimboLocal('-');

  if (GetParam().roda) {
    EXPECT_EQ(teste::lerArquivo(pasta / "qualidade.log.1"), antigo);
    esperarLinha(teste::lerArquivo(pasta / "qualidade.log"), antes, depois, "linha nova");
  } else {
    EXPECT_FALSE(fs::exists(pasta / "qualidade.log.1"));
    const auto atual = teste::lerArquivo(pasta / "qualidade.log");
    ASSERT_EQ(atual.substr(0, antigo.size()), antigo);
    // Without rotation the old bytes stay untouched, and the stamped line follows them directly.
    esperarLinha(atual.substr(antigo.size()), antes, depois, "linha nova");
  }
}

INSTANTIATE_TEST_SUITE_P(Limite, TamanhoQualidade,
                         ::testing::Values(CasoTamanho{262145, true}, CasoTamanho{262144, false},
                                           CasoTamanho{0, false}));

TEST(LogQualidade, ContaOsBytesQueEscreveERodaQuandoPassaDoLimite) {
  PastaTemporaria pasta;
  const std::string texto = "amostra";
  // A line is the stamp, a space, the text and a newline; with a 19-character stamp and "amostra"
  // that is 28 bytes.
  const auto tamanhoLinha = carimboLocal('-').size() + 1 + texto.size() + 1;
  // After one more line the file holds exactly one byte over the limit.
  const std::string antigo(limiteQualidadeBytes + 1 - tamanhoLinha, 'x');
  teste::escreverArquivo(pasta / "qualidade.log", antigo);

  LogQualidade log(pasta.caminho());
  log.escrever(texto);
  // The write that crosses the limit does not rotate, because the size is checked before writing;
  // the file ends at limit + 1, and the next write moves it.
  EXPECT_FALSE(fs::exists(pasta / "qualidade.log.1"));
  ASSERT_EQ(fs::file_size(pasta / "qualidade.log"), limiteQualidadeBytes + 1);

  log.escrever("seguinte");
  EXPECT_EQ(fs::file_size(pasta / "qualidade.log.1"), limiteQualidadeBytes + 1);
  const auto novas = linhas(teste::lerArquivo(pasta / "qualidade.log"));
  ASSERT_EQ(novas.size(), 1u);
  EXPECT_TRUE(novas[0].ends_with(" seguinte")) << novas[0];
}

TEST(LogQualidade, RodarSubstituiAGeracaoAnterior) {
  PastaTemporaria pasta;
  // An existing .1 is replaced, so only one older generation is kept.
  teste::escreverArquivo(pasta / "qualidade.log.1", "geracao velha\n");
  const std::string antigo(limiteQualidadeBytes + 10, 'y');
  teste::escreverArquivo(pasta / "qualidade.log", antigo);

  LogQualidade log(pasta.caminho());
  log.escrever("depois");
  EXPECT_EQ(teste::lerArquivo(pasta / "qualidade.log.1"), antigo);
}

struct CasoIdade {
  const char* nome;
  int dias;
  bool removido;
};
std::ostream& operator<<(std::ostream& os, const CasoIdade& c) { return os << c.nome << " de " << c.dias << " dias"; }

class IdadeQualidade : public ::testing::TestWithParam<CasoIdade> {};

TEST_P(IdadeQualidade, ArquivosComMaisDeSeteDiasSaemAntesDaPrimeiraLinha) {
  const auto& caso = GetParam();
  PastaTemporaria pasta;
  const std::string antigo = "2020-01-01 00:00:00 antigo\n";
  teste::escreverArquivo(pasta / caso.nome, antigo);
  envelhecer(pasta / caso.nome, caso.dias);

  LogQualidade log(pasta.caminho());
  log.escrever("primeira");

  const std::string nome = caso.nome;
  const auto atual = linhas(teste::lerArquivo(pasta / "qualidade.log"));
  ASSERT_FALSE(atual.empty());
  EXPECT_TRUE(atual.back().ends_with(" primeira"));
  // For the main log, removal shows as the old line missing, leaving only the new line.
  if (nome == "qualidade.log") {
    EXPECT_EQ(atual.size(), caso.removido ? 1u : 2u);
  } else {
    EXPECT_EQ(atual.size(), 1u);
    EXPECT_EQ(fs::exists(pasta / caso.nome), !caso.removido);
  }
}

INSTANTIATE_TEST_SUITE_P(SeteDias, IdadeQualidade,
                         ::testing::Values(CasoIdade{"qualidade.log.1", 8, true},
                                           CasoIdade{"qualidade.log.1", 6, false},
                                           CasoIdade{"qualidade.log", 8, true},
                                           CasoIdade{"qualidade.log", 6, false}));

// The age cleanup runs only on the first write of a LogQualidade, so an eight-day-old .1 created
// afterwards survives the second write.
TEST(LogQualidade, IdadeSoEhVerificadaNoPrimeiroUso) {
  PastaTemporaria pasta;
  LogQualidade log(pasta.caminho());
  log.escrever("primeira");
  teste::escreverArquivo(pasta / "qualidade.log.1", "velho\n");
  envelhecer(pasta / "qualidade.log.1", 8);
  log.escrever("segunda");
  EXPECT_TRUE(fs::exists(pasta / "qualidade.log.1"));
  EXPECT_EQ(linhas(teste::lerArquivo(pasta / "qualidade.log")).size(), 2u);
}

TEST(LogQualidade, PastaSemEscritaRetornaEmSilencioETentaDeNovo) {
  PastaTemporaria pasta;
  teste::escreverArquivo(pasta / "arquivo", "não é pasta");
  const fs::path inexistente = pasta / "nao-existe";
  // A missing folder and a path under a regular file both fail; the writes must neither create the
  // folder nor touch the file.
  for (const fs::path& destino : {inexistente, pasta / "arquivo" / "sub"}) {
    LogQualidade log(destino);
    for (int i = 0; i < 3; ++i) log.escrever("nada");
  }
  EXPECT_FALSE(fs::exists(inexistente));
  EXPECT_EQ(teste::lerArquivo(pasta / "arquivo"), "não é pasta");

  // Once the folder appears, the next line goes through.
  LogQualidade log(inexistente);
  log.escrever("perdida");
  fs::create_directory(inexistente);
  log.escrever("gravada");
  const auto atual = linhas(teste::lerArquivo(inexistente / "qualidade.log"));
  ASSERT_EQ(atual.size(), 1u);
  EXPECT_TRUE(atual[0].ends_with(" gravada"));
}

TEST(LogQualidade, EscritoresConcorrentesGravamLinhasInteiras) {
  PastaTemporaria pasta;
  // Start near the limit so that one rotation happens while the threads write.
  std::string previo;
  int previas = 0;
  while (previo.size() < 200000) previo += "2020-01-01 00:00:00 previa " + std::to_string(previas++) + "\n";
  teste::escreverArquivo(pasta / "qualidade.log", previo);

  constexpr int fios = 8;
  constexpr int porFio = 400;
  LogQualidade log(pasta.caminho());
  {
    // The jthreads join when the vector leaves this block, so every write is finished before the
    // files are read.
    std::vector<std::jthread> grupo;
    for (int t = 0; t < fios; ++t) {
      grupo.emplace_back([&log, t] {
        for (int i = 0; i < porFio; ++i) log.escrever(formatar("fio=%d linha=%d", t, i));
      });
    }
  }

  ASSERT_TRUE(fs::exists(pasta / "qualidade.log.1"));
  std::set<std::string> vistas;
  int contadasPrevias = 0;
  for (const char* nome : {"qualidade.log.1", "qualidade.log"}) {
    for (const auto& l : linhas(teste::lerArquivo(pasta / nome))) {
      // Every line must be a 19-character stamp, a space, then text; a torn or merged line fails
      // here.
      ASSERT_TRUE(l.size() > 20 && teste::temFormaDeCarimbo(l.substr(0, 19), '-') && l[19] == ' ') << l;
      const auto texto = l.substr(20);
      int a = 0, b = 0;
      // Formatting the parsed numbers again and comparing rejects lines where sscanf matched only
      // a prefix, such as two writes glued together.
      if (std::sscanf(texto.c_str(), "previa %d", &a) == 1 && texto == formatar("previa %d", a)) {
        ++contadasPrevias;
      } else {
        ASSERT_TRUE(std::sscanf(texto.c_str(), "fio=%d linha=%d", &a, &b) == 2 &&
                    texto == formatar("fio=%d linha=%d", a, b))
            << l;
        // A duplicate would mean a line written twice; together with the count at the end, every
        // thread line appears exactly once across both files.
        EXPECT_TRUE(vistas.insert(texto).second) << l;
      }
    }
  }
  // No earlier line is lost when the file rotates during the writes.
  EXPECT_EQ(contadasPrevias, previas);
  EXPECT_EQ(vistas.size(), static_cast<std::size_t>(fios * porFio));
}

}  // namespace
}  // namespace quorva
