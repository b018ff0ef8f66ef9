/*
 * Tests the helpers for the transit area. dentroDaPassagem decides whether a path lies strictly
 * below the area. limparPacotesAntigos and limparPassagem delete items by age, and ultimaAlteracao
 * finds the newest modification time in a tree. vigiaLimpezaPassagem runs the cleanup on a thread
 * until asked to stop. Each test builds files in the temporary area from
 * teste::DiscoComAreaTemporaria and backdates them with definirModificacao relative to one
 * captured `agora`. It then checks what survives.
 */
#include "files/passagem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>

#include "support/arquivos.h"
#include "support/captura_log.h"
#include "unit/files/area_teste.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::definirModificacao;
using teste::escreverArquivo;

class PassagemTeste : public ::testing::Test {
 protected:
  // Members are initialised in declaration order before this body runs, so `area` already holds
  // base.area() when the folder is created.
  PassagemTeste() { fs::create_directories(area); }

  teste::DiscoComAreaTemporaria base;
  // A reference into base, valid only as long as the fixture; it must be declared after base so
  // base exists first.
  Disco& disco = base.disco;
  const fs::path area = base.area();
  // Captured once, so every backdated timestamp and every `agora` passed to the cleanup functions
  // share one reference point and the hour thresholds are not raced by the clock.
  const std::chrono::system_clock::time_point agora = std::chrono::system_clock::now();
};

struct CasoDentro {
  const char* relativo;  // appended to the area's path as text
  // Expected result of dentroDaPassagem for that path.
  bool dentro;
};

// The cases accept only paths strictly below the area. The area itself, reached as "", "/", "/."
// or "/a/..", is outside. So are escapes through "..", text glued onto the last component
// ("X/y.zip"), and a sibling folder whose name merely starts with the area's name.
class DentroDaPassagemTeste : public PassagemTeste, public ::testing::WithParamInterface<CasoDentro> {};

TEST_P(DentroDaPassagemTeste, SoOQueEstaDentroDaAreaELimpo) {
  // Built by string concatenation rather than path operator/, so "" gives the bare area and
  // "//a/./b/" keeps its redundant separators for the function to normalise.
  EXPECT_EQ(dentroDaPassagem(disco, area.string() + GetParam().relativo), GetParam().dentro);
}

// POSIX names are case-sensitive, so another spelling of the area is another folder.
INSTANTIATE_TEST_SUITE_P(Casos, DentroDaPassagemTeste,
                         ::testing::Values(CasoDentro{"/x.zip", true}, CasoDentro{"/saida/1-a.zip", true},
                                           CasoDentro{"//a/./b/", true}, CasoDentro{"", false},
                                           CasoDentro{"/", false}, CasoDentro{"/.", false},
                                           CasoDentro{"/a/..", false}, CasoDentro{"/../x.zip", false},
                                           CasoDentro{"X/y.zip", false}, CasoDentro{"/../RadiruZizoAccess-AreaX/y", false}));

TEST_F(PassagemTeste, CaminhosRelativosEOutraCaixaFicamFora) {
  // A relative path is refused whatever its text.
  EXPECT_FALSE(dentroDaPassagem(disco, "RadiruZizoAccess-Area/x.zip"));
  std::string maiusculas = area.string();
  maiusculas.back() = 'A';  // ...-AreA
  EXPECT_FALSE(dentroDaPassagem(disco, maiusculas + "/x.zip"));
  // pastaSaida is the area's "saida" subfolder, as a string.
  EXPECT_EQ(pastaSaida(disco), (area / "saida").string());
}

TEST_F(PassagemTeste, PacotesAntigosSaoOsZipMaisVelhosQueAIdade) {
  const fs::path saida = area / "saida";
  // A folder named like a package; it survives, so only files are removed.
  fs::create_directories(saida / "pasta-velha.zip");
  // VELHO2.ZIP shows the extension match ignores case; velho.txt shows other extensions are kept
  // however old.
  for (const char* nome : {"velho.zip", "VELHO2.ZIP", "novo.zip", "velho.txt"}) escreverArquivo(saida / nome, "x");
  for (const char* nome : {"velho.zip", "VELHO2.ZIP", "velho.txt", "pasta-velha.zip"}) {
    definirModificacao(saida / nome, agora - 25h);
  }
  // 25 h removed and 23 h kept means the test relies on kIdadePacoteSaida lying between those two
  // ages.
  definirModificacao(saida / "novo.zip", agora - 23h);

  limparPacotesAntigos(disco, saida.string(), kIdadePacoteSaida, agora);

  EXPECT_FALSE(fs::exists(saida / "velho.zip"));
  EXPECT_FALSE(fs::exists(saida / "VELHO2.ZIP"));
  EXPECT_TRUE(fs::exists(saida / "novo.zip"));
  EXPECT_TRUE(fs::exists(saida / "velho.txt"));
  EXPECT_TRUE(fs::exists(saida / "pasta-velha.zip"));
}

TEST_F(PassagemTeste, LimparPassagemApagaSoOQueNadaMudouEm48Horas) {
  // Old items, one of them a folder holding only old things.
  escreverArquivo(area / "velho.zip", "x");
  fs::create_directories(area / "pasta-velha" / "sub");
  escreverArquivo(area / "pasta-velha" / "sub" / "a.txt", "a");
  // A folder that looks old but holds something recent, and a recent file.
  fs::create_directories(area / "pasta-viva");
  escreverArquivo(area / "pasta-viva" / "recente.txt", "r");
  escreverArquivo(area / "novo.zip", "x");
  // The outgoing folder keeps its packages 24 hours.
  fs::create_directories(area / "saida");
  escreverArquivo(area / "saida" / "1-a.zip", "x");
  escreverArquivo(area / "saida" / "2-b.zip", "x");
  // Something old outside the area, reached through a link in it, is not followed.
  const fs::path fora = base.tmp / "fora";
  fs::create_directories(fora);
  escreverArquivo(fora / "antigo.txt", "f");
  fs::create_directory_symlink(fora, area / "link-fora");

  for (const fs::path& p : {area / "pasta-velha" / "sub" / "a.txt", area / "pasta-velha" / "sub",
                            area / "pasta-velha", area / "velho.zip", area / "pasta-viva", fora / "antigo.txt",
                            fora, area / "link-fora"}) {
    definirModificacao(p, agora - 49h);
  }
  // pasta-viva's own time is 49 h, but this 47 h file inside keeps the whole folder, because age
  // is taken from the newest item inside.
  definirModificacao(area / "pasta-viva" / "recente.txt", agora - 47h);
  definirModificacao(area / "novo.zip", agora - 47h);
  definirModificacao(area / "saida" / "1-a.zip", agora - 25h);
  // saida itself is far older than 48 h yet stays; only its packages older than the package age
  // go, so 2-b.zip with its fresh time remains.
  definirModificacao(area / "saida", agora - 100h);

  // The expected 3 matches the three top-level items removed (velho.zip, pasta-velha, link-fora),
  // so the package removed from saida does not add to the count.
  EXPECT_EQ(limparPassagem(disco, agora), 3);

  EXPECT_FALSE(fs::exists(area / "velho.zip"));
  EXPECT_FALSE(fs::exists(area / "pasta-velha"));
  // symlink_status looks at the link entry itself; plain exists() would follow it to fora, which
  // still exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(area / "link-fora")));
  EXPECT_TRUE(fs::exists(fora / "antigo.txt"));
  EXPECT_TRUE(fs::exists(area / "pasta-viva" / "recente.txt"));
  EXPECT_TRUE(fs::exists(area / "novo.zip"));
  EXPECT_FALSE(fs::exists(area / "saida" / "1-a.zip"));
  EXPECT_TRUE(fs::exists(area / "saida" / "2-b.zip"));
}

// Only entries inside p count and the link is not followed, so the deep 10 h file is newer than
// every folder set to 20 h.
TEST_F(PassagemTeste, UltimaAlteracaoOlhaDentroSemSeguirLinks) {
  const fs::path p = base.tmp / "arvore";
  fs::create_directories(p / "a" / "b");
  escreverArquivo(p / "a" / "b" / "fundo.txt", "x");
  const fs::path fora = base.tmp / "recente.txt";
  escreverArquivo(fora, "novo");
  fs::create_symlink(fora, p / "a" / "link");
  const auto fundo = agora - 10h;
  definirModificacao(p / "a" / "b" / "fundo.txt", fundo);
  for (const fs::path& q : {p / "a" / "link", p / "a" / "b", p / "a", p}) definirModificacao(q, agora - 20h);

  // Floored to whole seconds because ultimaAlteracao returns a count of seconds since the epoch.
  const auto esperado = std::chrono::floor<std::chrono::seconds>(fundo).time_since_epoch().count();
  EXPECT_EQ(ultimaAlteracao(disco, p.string()), esperado);
  // For a plain file the result is the file's own time.
  EXPECT_EQ(ultimaAlteracao(disco, (p / "a" / "b" / "fundo.txt").string()), esperado);
}

TEST_F(PassagemTeste, VigiaLimpaLogoAoIniciarEParaQuandoPedido) {
  teste::CapturaLog log;
  escreverArquivo(area / "esquecido.zip", "x");
  definirModificacao(area / "esquecido.zip", agora - 49h);

  // jthread hands its stop_token to the lambda; the watcher cleans once at start, before its first
  // wait, which is why the 49 h file is gone within seconds.
  std::jthread vigia([this](std::stop_token parar) { vigiaLimpezaPassagem(disco, parar); });
  // esperarTexto waits up to 10 s for this exact log line, whose count of 1 is the forgotten
  // package.
  EXPECT_TRUE(log.esperarTexto("pasta de passagem: 1 item(ns) com mais de 48 h apagado(s)", 10s));
  EXPECT_FALSE(fs::exists(area / "esquecido.zip"));
  vigia.request_stop();
  vigia.join();  // returns only because the 6-hour wait ends on the stop request
}

}  // namespace
}  // namespace quorva
