/*
 * Tests PoliticaCaminhos and lerPolitica on a fake Windows disk (DiscoWindowsFalso) and a fake
 * system whose env map supplies %VAR% values. A policy.json is written into a temporary folder.
 * lerPolitica parses and validates it, resolving each permitir and negar entry to a final path,
 * and recarregarPolitica loads the result into the object that checar consults. checar returns
 * either the normalised final path or a failure: the fixed refusal text followed by a reason in
 * parentheses. A built-in protection of the registry hive folders and of the paths given to the
 * constructor holds with no policy, an empty one or an invalid one.
 */
#include "files/politica.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <thread>

#include "disco_windows_falso.h"
#include "files/recusa.h"
#include "support/arquivos.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using teste::DiscoWindowsFalso;

// Every refusal's text is this sentence plus a parenthesised reason; mensagemPainel returns the
// sentence alone.
const std::string kRecusa = "caminho bloqueado pela política deste computador";

// A Windows computer: the registry hive folders, a data drive with a junction into the hive, a
// link to a network share and a link out of D:\Dados.
DiscoWindowsFalso discoExemplo() {
  // existentes lists paths that exist; parent folders are implied, and drive E: has none, so paths
  // there cannot be verified.
  DiscoWindowsFalso d;
  d.existentes = {"C:\\Windows\\System32\\config\\SAM", "C:\\Windows\\SysWOW64\\config", "C:\\Temp\\a.txt",
                  "C:\\Programa\\agente.exe", "D:\\Dados\\x\\y.txt", "D:\\DadosVelhos", "D:\\Outros\\f.txt"};
  d.links = {{"D:\\Dados\\atalho", "\\\\?\\C:\\Windows\\System32\\config"},
             {"D:\\Dados\\rede", "\\\\?\\UNC\\srv\\share"},
             {"D:\\Dados\\fora", "\\\\?\\D:\\Outros"},
             {"C:\\Windows\\System32\\config\\saida", "\\\\?\\D:\\Outros"}};
  return d;
}

class PoliticaBase : public testing::Test {
 protected:
  // Mode 0600 because lerPolitica refuses a file that other users can change (see
  // ArquivoQueOutrosPodemAlterarNaoELido).
  void escreverPolitica(std::string_view json) {
    teste::escreverArquivo(pasta / "policy.json", json);
    std::filesystem::permissions(pasta / "policy.json", std::filesystem::perms(0600));
  }
  // The object does not read policy.json here; until recarregarPolitica it reports no limit and no
  // active policy, as the Limites cases check first.
  PoliticaCaminhos criar(std::vector<std::string> protegidos = {}) {
    return PoliticaCaminhos(disco, sistema, pasta.caminho(), std::move(protegidos));
  }

  teste::PastaTemporaria pasta;
  DiscoWindowsFalso disco = discoExemplo();
  teste::SistemaFalso sistema;
};

// One path judged under one policy: the final path, or the refusal's reason.
struct CasoChecar {
  std::string politica;
  std::string caminho;
  bool escrita;
  // The final path when allowed, or the reason in parentheses when refused.
  std::string esperado;
  bool recusado;
};

void PrintTo(const CasoChecar& c, std::ostream* os) {
  *os << c.politica << " " << testing::PrintToString(c.caminho) << (c.escrita ? " escrita" : " leitura");
}

CasoChecar permite(std::string pol, std::string caminho, bool escrita, std::string final) {
  return {pol, caminho, escrita, final, false};
}
CasoChecar recusado(std::string pol, std::string caminho, bool escrita, std::string motivo) {
  return {pol, caminho, escrita, motivo, true};
}

class Checar : public PoliticaBase, public testing::WithParamInterface<CasoChecar> {};

TEST_P(Checar, FinalOuRecusa) {
  const auto& c = GetParam();
  // Lets policies reference %DADOS%.
  sistema.env["DADOS"] = "D:\\Dados";
  escreverPolitica(c.politica);
  teste::CapturaLog log;
  // C:\Programa becomes protected, so agente.exe below it is refused even with an empty policy.
  auto politica = criar({"C:\\Programa"});
  politica.recarregarPolitica();
  // Any log line would mean the policy was rejected, leaving the case to test only the built-in
  // protection.
  ASSERT_TRUE(log.textos().empty()) << log.textos().front();

  // The second argument selects a write check, which somente_leitura refuses and reads pass.
  const auto r = politica.checar(c.caminho, c.escrita);
  if (!c.recusado) {
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(*r, c.esperado);
    return;
  }
  ASSERT_FALSE(r.ok()) << *r;
  EXPECT_EQ(r.falha().texto, kRecusa + " (" + c.esperado + ")");
  // The panel shows only the fixed sentence, without the reason.
  EXPECT_EQ(mensagemPainel(r.falha()), kRecusa);
}

// An empty object: nothing beyond the built-in protection.
const std::string kSem = "{}";
const std::string kDados = R"({"permitir":["D:\\Dados"]})";
const std::string kDadosMenosX = R"({"permitir":["D:\\Dados"],"negar":["D:\\Dados\\x"]})";
const std::string kLeitura = R"({"somente_leitura":true})";

// The cases show several rules. The drive letter is upper-cased while the rest keeps the caller's
// case ("d:\\dados" gives "D:\\dados"). Matching is by whole components ("D:\\Dados\\xy" escapes
// negar "D:\\Dados\\x"; DadosVelhos is outside Dados). Links are resolved before judging
// (Dados\\fora lands in D:\\Outros). The built-in protection beats a permitir of "C:\\", and negar
// is reported before somente_leitura.
INSTANTIATE_TEST_SUITE_P(
    Windows, Checar,
    testing::Values(
        permite(kSem, "C:\\", false, "C:\\"), permite(kSem, "c:/Temp/./a.txt", false, "C:\\Temp\\a.txt"),
        // Levels that do not exist yet are judged by where their existing part lies.
        permite(kSem, "D:\\Dados\\novo\\sub\\arq.txt", true, "D:\\Dados\\novo\\sub\\arq.txt"),
        recusado(kSem, "C:\\Windows\\System32\\config\\SAM", false, "área protegida"),
        recusado(kSem, "c:\\windows\\SYSWOW64\\Config", false, "área protegida"),
        recusado(kSem, "C:\\Programa\\agente.exe", false, "área protegida"),
        recusado(kSem, "D:\\Dados\\atalho\\SAM", false, "área protegida"),
        recusado(kSem, "D:\\Dados\\atalho\\novo.txt", true, "área protegida"),
        // Reached through a link that leads out of the protected folder: still protected.
        recusado(kSem, "C:\\Windows\\System32\\config\\saida\\f.txt", false, "área protegida"),
        recusado(kSem, "D:\\Dados\\rede\\x", false, "caminho especial"),
        recusado(kSem, "E:\\x", false, "não foi possível verificar o caminho"),
        recusado(kSem, "C:\\Temp\\NUL.txt", true, "nome reservado do Windows"),
        recusado(kSem, "Dados\\x", false, "caminho não absoluto"),
        permite(kDados, "d:\\dados", false, "D:\\dados"), permite(kDados, "D:\\Dados\\x\\y.txt", false, "D:\\Dados\\x\\y.txt"),
        recusado(kDados, "D:\\DadosVelhos", false, "fora das pastas permitidas"),
        recusado(kDados, "D:\\Dados\\fora\\f.txt", false, "fora das pastas permitidas"),
        recusado(kDados, "C:\\Temp\\a.txt", true, "fora das pastas permitidas"),
        recusado(kDados, "D:\\Dados\\atalho\\SAM", false, "área protegida"),
        recusado(kDadosMenosX, "D:\\Dados\\x\\y.txt", false, "negada pela política"),
        permite(kDadosMenosX, "D:\\Dados\\xy", false, "D:\\Dados\\xy"),
        recusado(R"({"permitir":["C:\\"]})", "C:\\Windows\\System32\\config", false, "área protegida"),
        permite(R"({"permitir":["%DADOS%\\x"]})", "D:\\Dados\\x\\y.txt", false, "D:\\Dados\\x\\y.txt"),
        recusado(R"({"permitir":["%DADOS%\\x"]})", "D:\\Dados\\z", false, "fora das pastas permitidas"),
        permite(kLeitura, "C:\\Temp\\a.txt", false, "C:\\Temp\\a.txt"),
        recusado(kLeitura, "C:\\Temp\\a.txt", true, "somente leitura"),
        recusado(R"({"negar":["D:\\Outros"],"somente_leitura":true})", "D:\\Dados\\fora\\f.txt", true,
               "negada pela política")));

// A policy file and the error lerPolitica gives for it.
struct CasoInvalido {
  std::string conteudo;
  // The whole failure text lerPolitica must return.
  std::string erro;
};

// Prints only the file content, so failing cases are told apart by their JSON.
void PrintTo(const CasoInvalido& c, std::ostream* os) { *os << testing::PrintToString(c.conteudo); }

class PoliticaInvalida : public PoliticaBase, public testing::WithParamInterface<CasoInvalido> {};

// Calls lerPolitica directly, so no PoliticaCaminhos is involved.
TEST_P(PoliticaInvalida, ErroExato) {
  escreverPolitica(GetParam().conteudo);
  const auto r = lerPolitica(disco, sistema, pasta / "policy.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.falha().texto, GetParam().erro);
}

// Keys are case-sensitive and unknown ones rejected. put_max_mb must be a non-negative integer
// that fits int64; one past the maximum accepted in the Limites cases is refused. Syntax errors
// give 1-based line, column and byte, and an empty file fails at column 1. An entry on an
// unverifiable drive yields a message without the entry's text.
INSTANTIATE_TEST_SUITE_P(
    Casos, PoliticaInvalida,
    testing::Values(
        CasoInvalido{R"({"permitir":["D:\\Dados"],"extra":1})", "policy.json inválido: chave desconhecida \"extra\""},
        CasoInvalido{R"({"Permitir":["D:\\Dados"]})", "policy.json inválido: chave desconhecida \"Permitir\""},
        CasoInvalido{R"({"put_max_mb":-1})", "policy.json inválido: put_max_mb não pode ser negativo"},
        CasoInvalido{R"({"put_max_mb":1.5})", "policy.json inválido: put_max_mb deve ser um número inteiro"},
        CasoInvalido{R"({"put_max_mb":9223372036854775808})", "policy.json inválido: put_max_mb deve ser um número inteiro"},
        CasoInvalido{R"({"somente_leitura":"sim"})", "policy.json inválido: somente_leitura deve ser true ou false"},
        CasoInvalido{R"({"permitir":"D:\\Dados"})", "policy.json inválido: permitir deve ser uma lista de textos"},
        CasoInvalido{R"({"negar":["D:\\Dados",1]})", "policy.json inválido: negar deve ser uma lista de textos"},
        CasoInvalido{"[]", "policy.json inválido: o conteúdo não é um objeto JSON"},
        CasoInvalido{R"({"permitir":[)", "policy.json inválido: erro de sintaxe na linha 1, coluna 14 (byte 14): fim "
                                        "inesperado do documento"},
        CasoInvalido{"", "policy.json inválido: erro de sintaxe na linha 1, coluna 1 (byte 1): fim inesperado do "
                         "documento"},
        // An unset variable expands to nothing, which leaves a relative path.
        CasoInvalido{R"({"permitir":["%NAO_DEFINIDA%\\x"]})",
                     "policy.json, permitir: entrada inválida \"%NAO_DEFINIDA%\\\\x\": " + kRecusa +
                         " (caminho não absoluto)"},
        // One bad entry invalidates the whole file, and permitir is prepared before negar.
        CasoInvalido{R"({"negar":["\\\\srv\\share"],"permitir":["D:\\Dados","Dados"]})",
                     "policy.json, permitir: entrada inválida \"Dados\": " + kRecusa + " (caminho não absoluto)"},
        CasoInvalido{R"({"negar":["\\\\srv\\share"]})",
                     "policy.json, negar: entrada inválida \"\\\\\\\\srv\\\\share\": " + kRecusa + " (rede/UNC)"},
        CasoInvalido{R"({"permitir":["E:\\x"]})",
                     "policy.json, permitir: " + kRecusa + " (não foi possível verificar o caminho)"}));

TEST_F(PoliticaBase, LeituraValida) {
  sistema.env["DADOS"] = "D:\\Dados";
  // Byte-order mark, references, entries prepared in file order, and nothing read after the value.
  escreverPolitica("\xEF\xBB\xBF" R"({"permitir":["d:/dados/./x","%DADOS%"],"negar":["D:\\Dados\\atalho"],)"
                   R"("somente_leitura":true,"put_max_mb":2} {"extra":1})");
  const auto r = lerPolitica(disco, sistema, pasta / "policy.json");
  ASSERT_TRUE(r.ok()) << r;
  // The capitalised fields keep the entries as written; the lower-case ones hold the resolved
  // paths, with slashes turned, "." dropped and %DADOS% expanded.
  EXPECT_EQ(r->Permitir, (std::vector<std::string>{"d:/dados/./x", "%DADOS%"}));
  EXPECT_EQ(r->permitir, (std::vector<std::string>{"D:\\dados\\x", "D:\\Dados"}));
  EXPECT_EQ(r->Negar, (std::vector<std::string>{"D:\\Dados\\atalho"}));
  // The negar entry is resolved through the atalho link to the hive folder it points at.
  EXPECT_EQ(r->negar, (std::vector<std::string>{"C:\\Windows\\System32\\config"}));
  EXPECT_TRUE(r->SomenteLeitura);
  // The cap stays in megabytes here; limitePutBytes converts it.
  EXPECT_EQ(r->PutMaxMB, 2);
}

// A missing file is a success with nothing set, not an error.
TEST_F(PoliticaBase, SemArquivoNadaRestringe) {
  const auto r = lerPolitica(disco, sistema, pasta / "policy.json");
  ASSERT_TRUE(r.ok()) << r;
  EXPECT_TRUE(r->permitir.empty() && r->negar.empty() && r->Permitir.empty() && r->Negar.empty());
  EXPECT_FALSE(r->SomenteLeitura);
  EXPECT_EQ(r->PutMaxMB, 0);
}

TEST_F(PoliticaBase, ArquivoQueOutrosPodemAlterarNaoELido) {
  escreverPolitica("{}");
  // 0666 lets group and others write, so the file is refused before it is parsed.
  std::filesystem::permissions(pasta / "policy.json", std::filesystem::perms(0666));
  const auto r = lerPolitica(disco, sistema, pasta / "policy.json");
  ASSERT_FALSE(r.ok());
  const std::string arquivo = (pasta / "policy.json").string();
  // The path appears twice: once from the outer read failure and once inside the permission
  // reason.
  EXPECT_EQ(r.falha().texto, "não foi possível ler " + arquivo + ": " + arquivo +
                                 " pode ser alterado por outros usuários (modo 0666); deve ter modo 0600");
}

// What the policy in force reports: the upload cap and whether anything is restricted.
struct CasoLimite {
  std::string politica;
  std::int64_t limite;
  bool ativa;
};

void PrintTo(const CasoLimite& c, std::ostream* os) { *os << c.politica; }

class Limites : public PoliticaBase, public testing::WithParamInterface<CasoLimite> {};

TEST_P(Limites, LimiteEAtiva) {
  escreverPolitica(GetParam().politica);
  auto politica = criar();
  EXPECT_EQ(politica.limitePutBytes(), 0);
  EXPECT_FALSE(politica.politicaAtiva());
  politica.recarregarPolitica();
  // Megabytes times 1048576: 2 gives 2097152, and a cap too large to multiply yields the int64
  // maximum.
  EXPECT_EQ(politica.limitePutBytes(), GetParam().limite);
  // Active when the cap is above zero, somente_leitura is true, or either list has an entry; an
  // empty list or null counts as absent, and an invalid file counts as no policy.
  EXPECT_EQ(politica.politicaAtiva(), GetParam().ativa);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Limites,
    testing::Values(CasoLimite{"{}", 0, false}, CasoLimite{R"({"put_max_mb":0})", 0, false},
                    CasoLimite{R"({"put_max_mb":2})", 2097152, true},
                    CasoLimite{R"({"put_max_mb":9223372036854775807})", std::numeric_limits<std::int64_t>::max(), true},
                    CasoLimite{R"({"somente_leitura":true})", 0, true}, CasoLimite{R"({"somente_leitura":false})", 0, false},
                    CasoLimite{R"({"permitir":["D:\\Dados"]})", 0, true}, CasoLimite{R"({"negar":["D:\\Dados"]})", 0, true},
                    CasoLimite{R"({"permitir":[],"negar":null})", 0, false},
                    // Invalid: ignored whole.
                    CasoLimite{R"({"put_max_mb":5,"permitir":["Dados"]})", 0, false}));

// A valid restricting file followed by an invalid one leaves no file policy at all, rather than
// keeping the previous one.
TEST_F(PoliticaBase, ArquivoInvalidoDeixaSoAProtecaoEmbutida) {
  auto politica = criar();
  escreverPolitica(R"({"permitir":["D:\\Dados"],"put_max_mb":3})");
  politica.recarregarPolitica();
  // Confirms the first file took effect: C:\Temp is outside the permitted Dados.
  ASSERT_FALSE(politica.checar("C:\\Temp\\a.txt", false).ok());

  escreverPolitica(R"({"permitir":["D:\\Dados"],"put_max_mb":-3})");
  // Captures only the second reload, so the one logged line is the rejection.
  teste::CapturaLog log;
  politica.recarregarPolitica();
  EXPECT_EQ(log.textos(), (std::vector<std::string>{"POLÍTICA IGNORADA (arquivo inválido; valendo só a proteção "
                                                    "embutida): policy.json inválido: put_max_mb não pode ser negativo"}));
  EXPECT_FALSE(politica.politicaAtiva());
  EXPECT_EQ(politica.limitePutBytes(), 0);
  // Writing C:\Temp is allowed again, while the hive refusal below stays.
  EXPECT_TRUE(politica.checar("C:\\Temp\\a.txt", true).ok());
  const auto hive = politica.checar("C:\\Windows\\System32\\config\\SAM", false);
  ASSERT_FALSE(hive.ok());
  EXPECT_EQ(hive.falha().texto, kRecusa + " (área protegida)");
}

TEST_F(PoliticaBase, ApagarOArquivoLevantaAsRestricoes) {
  auto politica = criar();
  escreverPolitica(kLeitura);
  politica.recarregarPolitica();
  EXPECT_FALSE(politica.checar("C:\\Temp\\a.txt", true).ok());
  std::filesystem::remove(pasta / "policy.json");
  politica.recarregarPolitica();
  // With the file removed, the reload lifts somente_leitura.
  EXPECT_TRUE(politica.checar("C:\\Temp\\a.txt", true).ok());
  EXPECT_FALSE(politica.politicaAtiva());
}

// Built-in entries that cannot be prepared are skipped one by one instead of voiding the rest.
// Those are a relative system path, an unset %NADA% that expands to a relative path, and an
// unverifiable drive. C:\Programa and the hive stay protected.
TEST_F(PoliticaBase, EntradaEmbutidaQueNaoSePreparaFicaDeFora) {
  disco.sistema.push_back("relativo\\x");
  auto politica = criar({"%NADA%", "E:\\ausente", "C:\\Programa"});
  politica.recarregarPolitica();
  EXPECT_TRUE(politica.checar("C:\\Temp\\a.txt", false).ok());
  EXPECT_FALSE(politica.checar("C:\\Programa\\agente.exe", false).ok());
  EXPECT_FALSE(politica.checar("C:\\Windows\\SysWOW64\\config", false).ok());
}

TEST_F(PoliticaBase, RecargaEnquantoCaminhosSaoJulgados) {
  auto politica = criar();
  politica.recarregarPolitica();
  std::jthread julgando([&politica] {
    for (int i = 0; i < 200; ++i) {
      const auto r = politica.checar("D:\\DadosVelhos", false);
      // Either policy, never a mixture: a refusal is always the one of the restricting policy.
      if (!r.ok()) {
        // Only the restricting refusal may appear; a refusal from the empty policy, or any other
        // reason, would mean checar saw a half-loaded policy. An ASSERT here ends only this
        // lambda.
        ASSERT_EQ(r.falha().texto, kRecusa + " (fora das pastas permitidas)");
      }
      (void)politica.politicaAtiva();
    }
  });
  // Odd i writes kDados, so the last iteration, i = 19, leaves the restricting policy in force.
  for (int i = 0; i < 20; ++i) {
    escreverPolitica(i % 2 ? kDados : kSem);
    politica.recarregarPolitica();
  }
  julgando.join();
  EXPECT_TRUE(politica.politicaAtiva());  // the last file written restricts
}

}  // namespace
}  // namespace quorva
