// The PowerShell tables' CSV text, as the Windows backend reads it.
#include "platform/windows_portavel/csv_powershell.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

using Linhas = std::vector<LinhaTabela>;

struct CasoCsv {
  const char* nome;
  std::string texto;
  Linhas esperado;
};

class CsvValido : public ::testing::TestWithParam<CasoCsv> {};

TEST_P(CsvValido, DaAsLinhas) {
  auto r = lerCsv(GetParam().texto);
  ASSERT_TRUE(r) << r;
  EXPECT_EQ(*r, GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CsvValido,
    ::testing::Values(
        CasoCsv{"ComoOPowerShellEscreve",
                "\"Id\",\"ProcessName\",\"CPU\"\r\n\"4\",\"System\",\"12,5\"\r\n\"88\",\"svchost\",\"\"\r\n",
                {{{"Id", "4"}, {"ProcessName", "System"}, {"CPU", "12,5"}},
                 {{"Id", "88"}, {"ProcessName", "svchost"}, {"CPU", ""}}}},
        CasoCsv{"MarcaDeOrdemIgnorada", "\xEF\xBB\xBF\"Name\"\r\n\"wuauserv\"\r\n", {{{"Name", "wuauserv"}}}},
        CasoCsv{"AspasDentroDeCampoSemAspas", "a,b\nx\"y,z\"\n", {{{"a", "x\"y"}, {"b", "z\""}}}},
        CasoCsv{"AspasDobradasEVirgulaDentro", "n,d\n\"a\"\"b\",\"c,d\"\n", {{{"n", "a\"b"}, {"d", "c,d"}}}},
        CasoCsv{"AspaSoltaDentroDeCampoComAspas", "n\n\"Disco \"SSD\" 1\"\n", {{{"n", "Disco \"SSD\" 1"}}}},
        CasoCsv{"QuebraDeLinhaDentroDeAspas", "n,m\n\"l1\r\nl2\",x", {{{"n", "l1\r\nl2"}, {"m", "x"}}}},
        CasoCsv{"SoCabecalho", "\"Name\",\"State\"\r\n", {}},
        CasoCsv{"LinhasEmBrancoIgnoradas", "\r\nn\r\n\r\nv\r\n\r\n", {{{"n", "v"}}}}),
    [](const auto& i) { return std::string(i.param.nome); });

class CsvInvalido : public ::testing::TestWithParam<std::string> {};

TEST_P(CsvInvalido, SaidaInesperada) {
  auto r = lerCsv(GetParam());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.falha().texto, "saída inesperada");
}

INSTANTIATE_TEST_SUITE_P(Casos, CsvInvalido,
                         ::testing::Values("", "\xEF\xBB\xBF", "\r\n\r\n", "a,b\n1\n", "a\n1,2\n", "a\n\"sem fim\n",
                                           "\"cabecalho sem fim"));

TEST(LinhasPsCSV, FalhaSemSaidaDaOErroEComSaidaLeOTexto) {
  struct Caso {
    Resultado<SaidaProcesso> execucao;
    Resultado<Linhas> esperado;
  };
  const Caso casos[] = {
      {Falha{"não consegui executar powershell: arquivo não encontrado"},
       Falha{"PowerShell: não consegui executar powershell: arquivo não encontrado"}},
      {SaidaProcesso{1, "", false}, Falha{"PowerShell: terminou com código 1"}},
      {SaidaProcesso{137, "", true}, Falha{"PowerShell: não terminou em 40 s"}},
      {SaidaProcesso{1, "Get-WmiObject : Acesso negado\r\nAt line:1 char:1, x\r\n", false},
       Falha{"PowerShell: saída inesperada"}},
      {SaidaProcesso{0, "", false}, Falha{"PowerShell: saída inesperada"}},
      // A failure with output is still read: the table is what was written.
      {SaidaProcesso{1, "\xEF\xBB\xBF\"Name\"\r\n\"x\"\r\n", false}, Linhas{{{"Name", "x"}}}},
  };
  for (const auto& c : casos) {
    auto r = linhasPsCSV(c.execucao);
    ASSERT_EQ(r.ok(), c.esperado.ok()) << r;
    if (r) {
      EXPECT_EQ(*r, *c.esperado);
    } else {
      EXPECT_EQ(r.falha(), c.esperado.falha());
    }
  }
}

}  // namespace
}  // namespace quorva
