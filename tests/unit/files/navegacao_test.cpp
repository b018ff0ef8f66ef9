/*
 * Tests the list handler, which answers each listing request with one text message and no binary
 * data. A successful ls reply carries the cleaned final path in p and items with name n, directory
 * flag d, size s and modification time m in seconds. Items are sorted by name, capped at
 * kLimiteListagem, and null for an empty folder. Failures are parameterised: policy refusals send
 * teste::kRecusaPainel and log one line with the operation, path and reason, while system failures
 * send a non-empty system text and log nothing.
 */
#include "files/navegacao.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "ambiente_pedidos.h"
#include "support/captura_log.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Listar : public ::testing::Test {
 protected:
  // The one reply of a listing.
  json listar(const std::string& p) {
    // Lists synchronously as request 7 and expects exactly one text reply.
    list(amb.contexto(), 7, p);
    auto textos = amb.canal.textos();
    EXPECT_EQ(textos.size(), 1u);
    EXPECT_TRUE(amb.canal.binarios().empty());
    // Returns null on a missing reply so the test goes on to report the failed checks.
    return textos.empty() ? json{} : textos.back();
  }

  teste::AmbientePedidos amb;
};

TEST_F(Listar, SemCaminhoListaAsRaizes) {
  // An empty path lists the disk's roots, each a directory with zero size and time, under p ".".
  EXPECT_EQ(listar(""), json::parse(R"({"t":"ls","r":7,"p":".","items":[
              {"n":"/","d":true,"s":0,"m":0},{"n":"/home/ana","d":true,"s":0,"m":0}]})"));
}

TEST_F(Listar, EntradasComDetalhesEOCaminhoFinalLimpo) {
  fs::create_directories(amb.pasta / "lista" / "a");
  teste::escreverArquivo(amb.pasta / "lista" / "b.txt", "12345");
  // Sets a known time so the reply's m can be compared with that same number of seconds.
  fs::last_write_time(amb.pasta / "lista" / "b.txt",
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
  // A relative link to b.txt next to it, and a directory link to the whole folder.
  fs::create_symlink("b.txt", amb.pasta / "lista" / "c");
  fs::create_directory_symlink(amb.pasta / "lista", amb.pasta / "atalho");

  // Reached through a link and with doubled separators and dots: p is the folder's final path.
  auto r = listar(amb.real() + "//atalho/./a/../");
  EXPECT_EQ(r["t"], "ls");
  EXPECT_EQ(r["p"], amb.real("lista"));
  ASSERT_EQ(r["items"].size(), 3u) << r;
  EXPECT_EQ(r["items"][0]["n"], "a");
  EXPECT_EQ(r["items"][0]["d"], true);
  EXPECT_GT(r["items"][0]["m"].get<std::int64_t>(), 0);
  // A regular file's s is its byte size.
  EXPECT_EQ(r["items"][1], json::parse(R"({"n":"b.txt","d":false,"s":5,"m":1700000000})"));
  // A link is listed as itself, never as what it points to.
  EXPECT_EQ(r["items"][2]["n"], "c");
  // d is false because the link itself is not a directory, though it points at a regular file.
  EXPECT_EQ(r["items"][2]["d"], false);
}

TEST_F(Listar, SeisMilEntradasDaoAsCincoMilPrimeirasPorNome) {
  fs::create_directory(amb.pasta / "muitas");
  // Made in reverse, so that neither creation nor directory order can pass for name order.
  for (int i = 5999; i >= 0; --i) {
    char nome[16];
    // Zero-padding to four digits makes string order match number order, so f0000 to f4999 are the
    // first 5,000 by name.
    std::snprintf(nome, sizeof nome, "f%04d", i);
    teste::escreverArquivo(amb.pasta / "muitas" / nome, "");
  }
  auto r = listar(amb.real("muitas"));
  ASSERT_EQ(r["items"].size(), kLimiteListagem);
  EXPECT_EQ(r["items"][0]["n"], "f0000");
  // Index 4999 is the last of the kept entries, so f5000 to f5999 were dropped.
  EXPECT_EQ(r["items"][4999]["n"], "f4999");
  for (std::size_t i = 1; i < kLimiteListagem; ++i) {
    ASSERT_LT(r["items"][i - 1]["n"].get<std::string>(), r["items"][i]["n"].get<std::string>()) << i;
  }
}

TEST_F(Listar, PastaVaziaTemItemsNulo) {
  fs::create_directory(amb.pasta / "vazia");
  auto r = listar(amb.real("vazia"));
  ASSERT_TRUE(r.contains("items"));
  // An empty folder gives items as null, not an empty array.
  EXPECT_TRUE(r["items"].is_null()) << r;
}

// A listing that fails: refused paths give the refusal sentence and the log line with the reason;
// other failures the system's text.
struct CasoFalha {
  const char* nome;
  // Policy JSON in which "@" stands for the environment's real folder.
  const char* politica;
  std::function<std::string(teste::AmbientePedidos&)> caminho;
  const char* motivo;  // the refusal's reason; null for a failure of the system
};

void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.nome; }

class ListarFalha : public Listar, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(ListarFalha, ErComTextoELinhaDeLog) {
  const CasoFalha& c = GetParam();
  fs::create_directories(amb.pasta / "negada" / "sub");
  teste::escreverArquivo(amb.pasta / "arquivo.txt", "x");
  std::string politica = c.politica;
  // Only the first "@" is replaced, which is all these cases use.
  if (const auto pos = politica.find("@"); pos != std::string::npos) politica.replace(pos, 1, amb.real());
  amb.definirPolitica(politica);
  const std::string p = c.caminho(amb);
  // Captured after the policy is set, so only the listing's log lines count.
  teste::CapturaLog log;
  auto r = listar(p);
  EXPECT_EQ(r["t"], "er");
  EXPECT_EQ(r["r"], 7);
  if (c.motivo) {
    EXPECT_EQ(r["e"], teste::kRecusaPainel);
    EXPECT_EQ(log.textos(), std::vector<std::string>{"política: bloqueou ls de \"" + p + "\": " + teste::kRecusaPainel +
                                                     " (" + c.motivo + ")"});
  } else {
    EXPECT_NE(r["e"], teste::kRecusaPainel);
    EXPECT_FALSE(r["e"].get<std::string>().empty());
    EXPECT_TRUE(log.textos().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ListarFalha,
    ::testing::Values(
        CasoFalha{"negada", R"({"negar":["@/negada"]})", [](auto& a) { return a.real("negada/sub"); },
                  "negada pela política"},
        CasoFalha{"foraDasPermitidas", R"({"permitir":["@/outra"]})", [](auto& a) { return a.real(); },
                  "fora das pastas permitidas"},
        CasoFalha{"protegidaPeloSistema", "{}", [](auto&) { return std::string("/etc/sudoers.d"); }, "área protegida"},
        CasoFalha{"relativo", "{}", [](auto&) { return std::string("negada/sub"); }, "caminho não absoluto"},
        CasoFalha{"inexistente", "{}", [](auto& a) { return a.real("nao-existe"); }, nullptr},
        CasoFalha{"arquivoNaoEhPasta", "{}", [](auto& a) { return a.real("arquivo.txt"); }, nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
