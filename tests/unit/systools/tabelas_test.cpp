// The panel's entries made from the tables' rows.
#include "systools/tabelas.h"

#include <gtest/gtest.h>

#include <string>

namespace quorva {
namespace {

using nlohmann::json;

// Any text other than ps, svc and dev maps to no table.
TEST(Tabelas, TipoDoPedido) {
  EXPECT_EQ(tabelaDoPedido("ps"), TabelaSistema::processos);
  EXPECT_EQ(tabelaDoPedido("svc"), TabelaSistema::servicos);
  EXPECT_EQ(tabelaDoPedido("dev"), TabelaSistema::dispositivos);
  EXPECT_EQ(tabelaDoPedido("kill"), std::nullopt);
}

// An unparsable Id ("x") gives pid 0. "1,2,3" is not a number, so CPU is 0.0. Memory truncates to
// whole MiB: 157286400 gives 150, and 1048575, one byte under 1 MiB, gives 0, as "-" does. Only
// "False" marks a process as not responding; lowercase "false" and a missing column give true. The
// name passes through unescaped.
TEST(Tabelas, ProcessosConvertidos) {
  const std::vector<LinhaTabela> linhas{
      {{"Id", "4"}, {"ProcessName", "System"}, {"CPU", "12,5"}, {"WorkingSet64", "157286400"}, {"Responding", "True"}},
      {{"Id", "x"}, {"ProcessName", "<b>\"a\"</b>"}, {"CPU", "1.25"}, {"WorkingSet64", "1048575"}, {"Responding", "False"}},
      {{"Id", "9"}, {"CPU", "1,2,3"}, {"WorkingSet64", "-"}, {"Responding", "false"}},
      {},
  };
  EXPECT_EQ(itensDaTabela(TabelaSistema::processos, linhas), json::parse(R"([
    {"pid":4,"n":"System","cpu":12.5,"mem":150,"ok":true},
    {"pid":0,"n":"<b>\"a\"</b>","cpu":1.25,"mem":0,"ok":false},
    {"pid":9,"n":"","cpu":0.0,"mem":0,"ok":true},
    {"pid":0,"n":"","cpu":0.0,"mem":0,"ok":true}])"));
}

// Rows keep their input order. Missing columns become empty strings.
TEST(Tabelas, ServicosConvertidosNaOrdemDada) {
  const std::vector<LinhaTabela> linhas{
      {{"Name", "wuauserv"}, {"DisplayName", "Windows Update"}, {"State", "Stopped"}, {"StartMode", "Manual"},
       {"ExitCode", "1077"}},
      {{"Name", "Appinfo"}},
  };
  EXPECT_EQ(itensDaTabela(TabelaSistema::servicos, linhas), json::parse(R"([
    {"n":"wuauserv","d":"Windows Update","st":"Stopped","sm":"Manual","ec":"1077"},
    {"n":"Appinfo","d":"","st":"","sm":"","ec":""}])"));
}

// Devices 0, 100 … 500 get code 28, and 50, 150 … 550 get code 10. Every other device gets 0.
TEST(Tabelas, DispositivosComProblemaPrimeiroEmOrdemEstavelAte450) {
  std::vector<LinhaTabela> linhas;
  for (int i = 0; i < 600; ++i) {
    // Every 50th device has a problem: 28 or 10 alternately.
    const int codigo = i % 50 == 0 ? (i % 100 == 0 ? 28 : 10) : 0;
    linhas.push_back({{"Name", "d" + std::to_string(i)},
                      {"PNPClass", "USB"},
                      {"Manufacturer", "M"},
                      {"Status", codigo ? "Error" : "OK"},
                      {"ConfigManagerErrorCode", std::to_string(codigo)}});
  }
  const json itens = itensDaTabela(TabelaSistema::dispositivos, linhas);
  ASSERT_EQ(itens.size(), 450u);
  const std::vector<std::string> comProblema{"d0", "d100", "d200", "d300", "d400", "d500",
                                             "d50", "d150", "d250", "d350", "d450", "d550"};
  // The problem devices come first: the code-28 ones before the code-10 ones, each group in input
  // order.
  for (std::size_t i = 0; i < comProblema.size(); ++i) {
    EXPECT_EQ(itens[i]["n"], comProblema[i]) << i;
    EXPECT_EQ(itens[i]["e"], i < 6 ? 28 : 10);
  }
  // Then the working ones in their own order.
  EXPECT_EQ(itens[12], json::parse(R"({"n":"d1","c":"USB","f":"M","s":"OK","e":0})"));
  EXPECT_EQ(itens[13]["n"], "d2");
  // 12 problem devices and the first 438 working ones: d1..d446 without the multiples of 50.
  EXPECT_EQ(itens[449]["n"], "d446");
}

// "28a" is not accepted as a code and gives 0. Missing columns are empty, and an empty row gives
// an all-default entry.
TEST(Tabelas, DispositivoSemColunasOuCodigoInvalido) {
  const json itens = itensDaTabela(TabelaSistema::dispositivos, {{{"Name", "x"}, {"ConfigManagerErrorCode", "28a"}}, {}});
  EXPECT_EQ(itens, json::parse(R"([{"n":"x","c":"","f":"","s":"","e":0},{"n":"","c":"","f":"","s":"","e":0}])"));
}

}  // namespace
}  // namespace quorva
