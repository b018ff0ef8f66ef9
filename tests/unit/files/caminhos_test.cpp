/*
 * Table tests for the pure path functions in both Windows and POSIX styles. normalizar returns
 * either a canonical absolute path or a refusal that names its reason, and abaixo says whether a
 * path is a base or lies inside it. The text helpers pai, ultimoElemento, limpar and juntar are
 * checked as well. Each row holds one input and its single expected outcome, and the PrintTo
 * overloads give gtest a readable label for each row.
 */
#include "files/caminhos.h"

#include <gtest/gtest.h>

#include "files/recusa.h"

namespace quorva {
namespace {

constexpr auto W = EstiloCaminho::windows;
constexpr auto P = EstiloCaminho::posix;

// A path as sent and what the normaliser makes of it: the canonical form, or the refusal's reason.
struct CasoNormalizar {
  EstiloCaminho estilo;
  std::string entrada;
  std::string esperado;
  // When recusado is true, esperado holds the reason expected inside the parentheses, not a path.
  bool recusado = false;
};

void PrintTo(const CasoNormalizar& c, std::ostream* os) {
  *os << (c.estilo == W ? "windows " : "posix ") << testing::PrintToString(c.entrada);
}

CasoNormalizar ok(EstiloCaminho e, std::string entrada, std::string saida) { return {e, entrada, saida, false}; }
CasoNormalizar nao(EstiloCaminho e, std::string entrada, std::string motivo) { return {e, entrada, motivo, true}; }

class Normalizar : public testing::TestWithParam<CasoNormalizar> {};

TEST_P(Normalizar, FormaOuMotivo) {
  const auto& c = GetParam();
  const auto r = normalizar(c.estilo, c.entrada);
  if (!c.recusado) {
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(*r, c.esperado);
    return;
  }
  ASSERT_FALSE(r.ok()) << *r;
  EXPECT_EQ(r.falha().texto, "caminho bloqueado pela política deste computador (" + c.esperado + ")");
  // ehRecusa must also recognise the failure, so the text is not the only mark of a refusal.
  EXPECT_TRUE(ehRecusa(r.falha()));
}

// Worked case: "c:/Users//ana/./docs/../fotos. " becomes C:\Users\ana\fotos. The drive letter is
// upper-cased, slashes become backslashes, empty and . pieces are dropped, .. removes docs, and
// trailing dots and spaces are cut from the name. Extra .. pieces stop at C:\. Reserved device
// names are refused even with an extension or trailing spaces, but not inside longer names such as
// nulo, com0 or com10. A NUL byte inside the text is refused as vazio, like the empty string.
INSTANTIATE_TEST_SUITE_P(
    Windows, Normalizar,
    testing::Values(
        ok(W, "c:/Users//ana/./docs/../fotos. ", "C:\\Users\\ana\\fotos"), ok(W, "C:\\..\\..", "C:\\"),
        ok(W, "C:\\", "C:\\"), nao(W, "C:", "caminho não absoluto"), nao(W, "Dados\\x", "caminho não absoluto"),
        nao(W, "C:x", "caminho não absoluto"), nao(W, "\\Temp", "caminho não absoluto"),
        nao(W, "//srv/share/x", "rede/UNC"), nao(W, "\\\\.\\PhysicalDrive0", "dispositivo"),
        nao(W, "//./PhysicalDrive0", "dispositivo"), ok(W, "\\\\?\\C:\\Temp", "C:\\Temp"),
        nao(W, "\\\\?\\UNC\\srv\\share", "caminho especial"),
        nao(W, "\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\x", "caminho especial"),
        nao(W, "\\\\?\\C:", "caminho especial"), nao(W, "C:\\Temp\\a.txt:secreto", "fluxo alternativo"),
        nao(W, "\\\\?\\C:\\a:b", "fluxo alternativo"), nao(W, "C:\\Temp\\NUL.txt", "nome reservado do Windows"),
        nao(W, "C:\\Temp\\com1", "nome reservado do Windows"), nao(W, "C:\\Temp\\aux ", "nome reservado do Windows"),
        nao(W, "C:\\Temp\\CONOUT$.x", "nome reservado do Windows"), nao(W, "C:\\Temp\\Lpt9", "nome reservado do Windows"),
        nao(W, "C:\\Temp\\prn...", "nome reservado do Windows"),
        // Refused although the next piece would drop it.
        nao(W, "C:\\Temp\\con\\..", "nome reservado do Windows"), ok(W, "C:\\Temp\\Con .log", "C:\\Temp\\Con .log"),
        ok(W, "C:\\Temp\\nulo.txt", "C:\\Temp\\nulo.txt"), ok(W, "C:\\Temp\\com0", "C:\\Temp\\com0"),
        ok(W, "C:\\Temp\\com10", "C:\\Temp\\com10"), ok(W, "C:\\Temp\\x...\\y", "C:\\Temp\\x\\y"),
        ok(W, "C:\\Temp\\...\\y", "C:\\Temp\\y"), ok(W, "C:\\Temp\\. .\\y", "C:\\Temp\\y"),
        ok(W, "d:\\Usuários\\João\\", "D:\\Usuários\\João"), nao(W, "", "vazio"),
        nao(W, std::string("C:\\a\0b", 6), "vazio"), nao(W, "C:\\a\tb", "caractere de controle"),
        nao(W, "C:\\a\x1f", "caractere de controle"),
        // The first failing test decides the reason.
        nao(W, "\\\\.\\x\n", "caractere de controle"), nao(W, "\\\\.\\C:\\a:b", "dispositivo"),
        nao(W, "\\\\srv\\c:\\a:b", "rede/UNC"), nao(W, "C:a:b", "caminho não absoluto"),
        nao(W, "C:\\nul:x", "fluxo alternativo")));

// In POSIX style, dots, colons, backslashes and Windows device names are ordinary characters, so
// only emptiness, control characters and relative paths are refused; C:\x counts as relative.
INSTANTIATE_TEST_SUITE_P(Posix, Normalizar,
                         testing::Values(ok(P, "//a/./b/../c/", "/a/c"), ok(P, "/", "/"), ok(P, "/../..", "/"),
                                         ok(P, "/home/ANA/x...", "/home/ANA/x..."), ok(P, "/tmp/con", "/tmp/con"),
                                         ok(P, "/a:b\\c", "/a:b\\c"), nao(P, "", "vazio"),
                                         nao(P, std::string("/a\0", 3), "vazio"),
                                         nao(P, "/a\nb", "caractere de controle"),
                                         nao(P, "a/b", "caminho não absoluto"), nao(P, "./a", "caminho não absoluto"),
                                         nao(P, "C:\\x", "caminho não absoluto")));

struct CasoAbaixo {
  EstiloCaminho estilo;
  std::string caminho;
  std::string base;
  bool esperado;
};

void PrintTo(const CasoAbaixo& c, std::ostream* os) { *os << c.caminho << " em " << c.base; }

class Abaixo : public testing::TestWithParam<CasoAbaixo> {};

TEST_P(Abaixo, Compara) {
  const auto& c = GetParam();
  EXPECT_EQ(abaixo(c.estilo, c.caminho, c.base), c.esperado);
}

// A base covers itself and anything after a separator that follows it, so D:\DadosVelhos is not
// under D:\Dados, and a doubled separator at the end of the base is tolerated. Windows ignores
// letter case in the alphabets listed, but Á and A remain different letters.
INSTANTIATE_TEST_SUITE_P(
    Casos, Abaixo,
    testing::Values(CasoAbaixo{W, "D:\\Dados", "D:\\Dados", true}, CasoAbaixo{W, "d:\\dados", "D:\\Dados", true},
                    CasoAbaixo{W, "D:\\Dados\\x\\y.txt", "D:\\Dados", true},
                    CasoAbaixo{W, "D:\\DadosVelhos", "D:\\Dados", false}, CasoAbaixo{W, "D:\\Dados", "D:\\Dados\\x", false},
                    CasoAbaixo{W, "D:\\x", "D:\\", true}, CasoAbaixo{W, "D:\\", "D:\\", true},
                    CasoAbaixo{W, "E:\\x", "D:\\", false}, CasoAbaixo{W, "D:\\Dados\\x", "D:\\Dados\\\\", true},
                    // Letter case beyond ASCII: Latin-1, Latin Extended-A, Greek, Cyrillic.
                    CasoAbaixo{W, "C:\\ÁRVORE\\ÇÃO\\x", "c:\\árvore\\ção", true},
                    CasoAbaixo{W, "C:\\ŁÓDŹ\\x", "c:\\łódź", true}, CasoAbaixo{W, "C:\\ΑΘΉΝΑ", "c:\\αθήνα", true},
                    CasoAbaixo{W, "C:\\МОСКВА\\Ё", "c:\\москва\\ё", true},
                    CasoAbaixo{W, "C:\\ÁRVORE", "c:\\arvore", false},
                    // Linux names differ by letter case: a lower-cased comparison would let an entry
                    // for /home/ana cover /home/ANA.
                    CasoAbaixo{P, "/home/ANA", "/home/ana", false}, CasoAbaixo{P, "/home/ana/x", "/home/ana", true},
                    CasoAbaixo{P, "/home/ana", "/home/ana/", true}, CasoAbaixo{P, "/home/ana2", "/home/ana", false},
                    CasoAbaixo{P, "/etc/shadow", "/", true}, CasoAbaixo{P, "/", "/", true}));

struct CasoTexto {
  EstiloCaminho estilo;
  std::string entrada;
  std::string pai;
  std::string ultimo;
  std::string limpo;
};

void PrintTo(const CasoTexto& c, std::ostream* os) { *os << testing::PrintToString(c.entrada); }

class Textos : public testing::TestWithParam<CasoTexto> {};

TEST_P(Textos, PaiUltimoLimpo) {
  const auto& c = GetParam();
  EXPECT_EQ(pai(c.estilo, c.entrada), c.pai);
  EXPECT_EQ(ultimoElemento(c.estilo, c.entrada), c.ultimo);
  EXPECT_EQ(limpar(c.estilo, c.entrada), c.limpo);
}

// For a root, pai returns the root itself and the last element is empty, in both styles.
INSTANTIATE_TEST_SUITE_P(Casos, Textos,
                         testing::Values(CasoTexto{W, "C:\\a\\b", "C:\\a", "b", "C:\\a\\b"},
                                         CasoTexto{W, "C:\\a", "C:\\", "a", "C:\\a"},
                                         CasoTexto{W, "C:\\", "C:\\", "", "C:\\"},
                                         CasoTexto{P, "/a/b", "/a", "b", "/a/b"}, CasoTexto{P, "/a", "/", "a", "/a"},
                                         CasoTexto{P, "/", "/", "", "/"}));

struct CasoLimpar {
  EstiloCaminho estilo;
  std::string entrada;
  std::string limpo;
};

void PrintTo(const CasoLimpar& c, std::ostream* os) { *os << testing::PrintToString(c.entrada); }

class Limpar : public testing::TestWithParam<CasoLimpar> {};

TEST_P(Limpar, FormaLexica) { EXPECT_EQ(limpar(GetParam().estilo, GetParam().entrada), GetParam().limpo); }

// limpar is lexical only: unlike normalizar, it keeps the input's letter case, accepts relative
// paths in which leading .. pieces survive, keeps a UNC share's root, and gives "." for an empty
// result.
INSTANTIATE_TEST_SUITE_P(Casos, Limpar,
                         testing::Values(CasoLimpar{W, "c:/Users//ana/./docs/../fotos/", "c:\\Users\\ana\\fotos"},
                                         CasoLimpar{W, "C:\\..\\..\\x", "C:\\x"}, CasoLimpar{W, "a\\..\\..\\b", "..\\b"},
                                         CasoLimpar{W, "\\\\srv\\share\\x\\..", "\\\\srv\\share\\"},
                                         CasoLimpar{P, "//a/./b/../c/", "/a/c"}, CasoLimpar{P, "/../x", "/x"},
                                         CasoLimpar{P, "a/../../b", "../b"}, CasoLimpar{P, "", "."},
                                         CasoLimpar{P, "a/..", "."}));

// juntar adds no separator after a root that already ends in one, and an empty second part leaves
// the first unchanged.
TEST(Juntar, UmSeparadorEntreAsPartes) {
  EXPECT_EQ(juntar(W, "C:\\", "a\\b"), "C:\\a\\b");
  EXPECT_EQ(juntar(W, "C:\\x", "a"), "C:\\x\\a");
  EXPECT_EQ(juntar(P, "/", "a/b"), "/a/b");
  EXPECT_EQ(juntar(P, "/x", "a"), "/x/a");
  EXPECT_EQ(juntar(P, "/x", ""), "/x");
}

}  // namespace
}  // namespace quorva
