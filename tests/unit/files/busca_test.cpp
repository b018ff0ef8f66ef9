/*
 * Tests the file search through a request environment over real temporary folders. Each search
 * must send exactly one reply on the recording channel. That reply is either of type fd, with the
 * request number, the canonical root, the hits and a cortado reason, or of type er with a message.
 * Hits match by name without regard to letter case, skip links and denied folders, and come back
 * as paths relative to the root. Searches cut short by the result, item, time or session limits
 * keep the hits found before the stop.
 */
#include "files/busca.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "ambiente_pedidos.h"
#include "support/captura_log.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

class Busca : public ::testing::Test {
 protected:
  // The one reply of a search.
  json buscarEm(const std::string& p, const std::string& q, const LimitesBusca& limites = {}) {
    // Request number 3 comes back as r in every reply; a second reply, or none, fails the size
    // check here.
    buscar(amb.contexto(), 3, p, q, limites);
    auto textos = amb.canal.textos();
    EXPECT_EQ(textos.size(), 1u);
    return textos.empty() ? json{} : textos.back();
  }

  teste::AmbientePedidos amb;
};

TEST_F(Busca, AcertosPorNomeSemLinksNemPastasNegadas) {
  const fs::path raiz = amb.pasta / "raiz";
  fs::create_directories(raiz / "sub" / "Relatórios");
  fs::create_directories(raiz / "negada");
  teste::escreverArquivo(raiz / "RELATÓRIO anual.txt", "12345");
  fs::last_write_time(raiz / "RELATÓRIO anual.txt",
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
  teste::escreverArquivo(raiz / "sub" / "relatório-2.txt", "");
  teste::escreverArquivo(raiz / "sub" / "outro.doc", "");
  teste::escreverArquivo(raiz / "negada" / "relatório-secreto.txt", "");
  // Links are neither matched nor entered, a loop back to the root included.
  fs::create_directory_symlink(raiz, raiz / "sub" / "relatório-laço");
  fs::create_symlink(raiz / "sub" / "relatório-2.txt", raiz / "relatório-atalho.txt");
  amb.definirPolitica(R"({"negar":[")" + amb.real("raiz/negada") + R"("]})");
  teste::CapturaLog log;
  // The root has a trailing slash and the query is padded with spaces, yet the reply gives the
  // root without the slash, and "relatório" still matches RELATÓRIO, so case folding reaches
  // accented letters.
  auto r = buscarEm(amb.real() + "/raiz/", "  relatório  ");
  EXPECT_EQ(r["t"], "fd");
  EXPECT_EQ(r["r"], 3);
  EXPECT_EQ(r["p"], amb.real("raiz"));
  EXPECT_EQ(r["cortado"], "");
  ASSERT_EQ(r["items"].size(), 3u) << r;
  // A file hit carries its size in bytes (5) and its modification time in whole seconds; the
  // folder hit below has size 0.
  EXPECT_EQ(r["items"][0], json::parse(R"({"n":"RELATÓRIO anual.txt","d":false,"s":5,"m":1700000000})"));
  EXPECT_EQ(r["items"][1]["n"], "sub/Relatórios");
  EXPECT_EQ(r["items"][1]["d"], true);
  EXPECT_EQ(r["items"][1]["s"], 0);
  EXPECT_GT(r["items"][1]["m"].get<std::int64_t>(), 0);
  EXPECT_EQ(r["items"][2]["n"], "sub/relatório-2.txt");
  // One log line per search, with the count, the root and the elapsed time written as 0s, whole
  // milliseconds or decimal seconds.
  ASSERT_EQ(log.textos().size(), 1u);
  EXPECT_TRUE(std::regex_match(log.textos()[0], std::regex("busca: 3 resultado\\(s\\) em " + amb.real("raiz") +
                                                           " \\((0s|[0-9]+ms|[0-9.]+s)\\)")))
      << log.textos()[0];
}

TEST_F(Busca, NadaEncontradoDaItemsVazio) {
  fs::create_directories(amb.pasta / "raiz");
  auto r = buscarEm(amb.real("raiz"), "x");
  EXPECT_EQ(r, (json{{"t", "fd"}, {"r", 3}, {"p", amb.real("raiz")}, {"items", json::array()}, {"cortado", ""}}));
}

// A search cut short: every hit before the stop is kept.
struct CasoCorte {
  const char* motivo;
  LimitesBusca limites;
  bool encerrada;
  std::size_t acertos;
};

void PrintTo(const CasoCorte& c, std::ostream* os) { *os << c.motivo; }

class BuscaCortada : public Busca, public ::testing::WithParamInterface<CasoCorte> {};

TEST_P(BuscaCortada, MotivoEAcertosAteAli) {
  const CasoCorte& c = GetParam();
  fs::create_directories(amb.pasta / "raiz");
  // Files x1000 to x1599 are created; the last kept hit is expected to be x(1000 + acertos - 1),
  // so hits are reported in name order.
  for (int i = 0; i < 600; ++i) teste::escreverArquivo(amb.pasta / "raiz" / ("x" + std::to_string(1000 + i)), "");
  if (c.encerrada) amb.fim.request_stop();
  teste::CapturaLog log;
  auto r = buscarEm(amb.real("raiz"), "X", c.limites);
  EXPECT_EQ(r["cortado"], c.motivo);
  ASSERT_EQ(r["items"].size(), c.acertos);
  EXPECT_EQ(r["items"].back()["n"], "x" + std::to_string(1000 + c.acertos - 1));
  ASSERT_EQ(log.textos().size(), 1u);
  EXPECT_TRUE(log.textos()[0].ends_with(std::string(", parou: ") + c.motivo)) << log.textos()[0];
}

// Worked case: with {500, 15s, 10} only ten entries are looked at, giving x1000..x1009 and
// "itens"; the session end and the 0ms clock stop the search at their first check, with 255 hits.
INSTANTIATE_TEST_SUITE_P(Casos, BuscaCortada,
                         ::testing::Values(CasoCorte{"resultados", {}, false, 500},
                                           CasoCorte{"itens", {500, 15s, 10}, false, 10},
                                           // The session's end and the clock are looked at every 256th entry.
                                           CasoCorte{"encerrada", {}, true, 255},
                                           CasoCorte{"tempo", {500, 0ms, 300000}, false, 255}),
                         [](const auto& info) { return std::string(info.param.motivo); });

TEST_F(Busca, ArvoreMaisFundaQueOLimiteTerminaSemEntrarNoFundo) {
  fs::path fundo = amb.pasta / "raiz";
  for (int i = 0; i < 100; ++i) {
    fundo /= "d";
    // Files named alvo sit at depths 11 and 100; only the shallower one is found, and cortado
    // stays empty, so skipping levels past the depth limit does not count as a cut.
    if (i == 10 || i == 99) teste::escreverArquivo((fs::create_directories(fundo), fundo / "alvo"), "");
  }
  auto r = buscarEm(amb.real("raiz"), "alvo");
  EXPECT_EQ(r["cortado"], "");
  ASSERT_EQ(r["items"].size(), 1u) << r;
  EXPECT_EQ(r["items"][0]["n"].get<std::string>().size(), 11 * 2 + 4);  // "d/" eleven times, then "alvo"
}

struct CasoPedidoRuim {
  const char* nome;
  const char* p;
  const char* q;
};

class BuscaSemPedido : public Busca, public ::testing::WithParamInterface<CasoPedidoRuim> {};

TEST_P(BuscaSemPedido, PedeUmaPastaEUmTexto) {
  // A p starting with @ is replaced by the test's real folder, so in those rows only the query is
  // at fault.
  const std::string p = GetParam().p[0] == '@' ? amb.real() : GetParam().p;
  EXPECT_EQ(buscarEm(p, GetParam().q), (json{{"t", "er"}, {"r", 3}, {"e", "abra uma pasta e digite o que procurar"}}));
}

INSTANTIATE_TEST_SUITE_P(Casos, BuscaSemPedido,
                         ::testing::Values(CasoPedidoRuim{"textoVazio", "@", ""},
                                           CasoPedidoRuim{"soEspacos", "@", " \t\u3000 "},
                                           CasoPedidoRuim{"semPasta", "", "x"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Busca, RaizRecusadaResponde) {
  fs::create_directories(amb.pasta / "negada");
  amb.definirPolitica(R"({"negar":[")" + amb.real("negada") + R"("]})");
  teste::CapturaLog log;
  const std::string p = amb.real("negada");
  // The reply carries only the panel text, while the log line also names the reason in
  // parentheses.
  EXPECT_EQ(buscarEm(p, "x"), (json{{"t", "er"}, {"r", 3}, {"e", teste::kRecusaPainel}}));
  EXPECT_EQ(log.textos(), std::vector<std::string>{"política: bloqueou find de \"" + p + "\": " + teste::kRecusaPainel +
                                                   " (negada pela política)"});
}

}  // namespace
}  // namespace quorva
