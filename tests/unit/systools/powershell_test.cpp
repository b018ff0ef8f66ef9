// The Windows path whole: PowerShell's CSV text, as its run left it, to the panel's entries.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows_portavel/csv_powershell.h"
#include "systools/tabelas.h"

namespace quorva {
namespace {

using nlohmann::json;

// Runs the CSV parser on a successful process result. A parse failure fails the expectation and
// prints the result, then returns a null json so the comparison that follows also fails.
json itens(TabelaSistema t, const std::string& saida) {
  auto linhas = linhasPsCSV(SaidaProcesso{0, saida, false});
  EXPECT_TRUE(linhas) << linhas;
  return linhas ? itensDaTabela(t, *linhas) : json();
}

// Covers a leading UTF-8 BOM, CRLF line ends, "" as an escaped quote and a decimal comma. "12,5"
// becomes 12.5, and an empty CPU becomes 0.0. Memory is whole MiB truncated: 1581056 / 1048576 ≈
// 1.5 gives 1, and 73400320 gives 70.
TEST(PowerShell, ProcessosComMarcaEVirgulaDecimal) {
  const std::string saida =
      "\xEF\xBB\xBF\"Id\",\"ProcessName\",\"CPU\",\"WorkingSet64\",\"Responding\"\r\n"
      "\"4\",\"System\",\"12,5\",\"1581056\",\"True\"\r\n"
      "\"7312\",\"app \"\"beta\"\"\",\"\",\"73400320\",\"False\"\r\n";
  EXPECT_EQ(itens(TabelaSistema::processos, saida), json::parse(R"([
    {"pid":4,"n":"System","cpu":12.5,"mem":1,"ok":true},
    {"pid":7312,"n":"app \"beta\"","cpu":0.0,"mem":70,"ok":false}])"));
}

// Devices 99, 199 … 599 get error code 28, six problem devices in all. Those six come first, then
// working devices in input order, until the list holds 450.
TEST(PowerShell, SeiscentosDispositivosViram450ComProblemasPrimeiro) {
  std::string saida = "\"Name\",\"PNPClass\",\"Manufacturer\",\"Status\",\"ConfigManagerErrorCode\"\r\n";
  for (int i = 0; i < 600; ++i) {
    const int e = i % 100 == 99 ? 28 : 0;
    saida += "\"Dispositivo " + std::to_string(i) + "\",\"USB\",\"(Padrão)\",\"" + (e ? "Error" : "OK") + "\",\"" +
             std::to_string(e) + "\"\r\n";
  }
  const json lista = itens(TabelaSistema::dispositivos, saida);
  ASSERT_EQ(lista.size(), 450u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lista[i]["n"], "Dispositivo " + std::to_string(i * 100 + 99));
  EXPECT_EQ(lista[6], json::parse(R"j({"n":"Dispositivo 0","c":"USB","f":"(Padrão)","s":"OK","e":0})j"));
  EXPECT_EQ(lista[449]["n"], "Dispositivo 447");  // 444 working ones after the 6, skipping 99, 199, 299, 399
}

// Columns absent from the header give empty strings, not missing keys.
TEST(PowerShell, ColunaAusenteNoCabecalho) {
  const std::string saida = "\"Name\",\"State\"\r\n\"wuauserv\",\"Stopped\"\r\n";
  EXPECT_EQ(itens(TabelaSistema::servicos, saida),
            json::parse(R"([{"n":"wuauserv","d":"","st":"Stopped","sm":"","ec":""}])"));
}

}  // namespace
}  // namespace quorva
