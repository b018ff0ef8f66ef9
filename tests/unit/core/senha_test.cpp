/*
 * Tests the password functions: hashPW against PBKDF2 reference values worked out with other
 * tools, hashesIguais on equal and nearly equal hashes, and the rules validarSenhaNova applies to
 * a new password, including their order and how length and white space are counted in Unicode.
 */
#include "core/senha.h"

#include <gtest/gtest.h>

#include "core/implantacao.h"

namespace quorva {
namespace {

// The same two texts follow "recusada:" in the implantacao.json errors, so the default password
// goes through these rules.
const Erro kCurta = Falha{"a senha precisa ter pelo menos 8 caracteres"};
const Erro kEspaco = Falha{"a senha não pode começar nem terminar com espaço"};

struct Vetor {
  std::string id, senha, hash;
};

// References computed outside this code base with the salt "qrv-pw:" + ID, e.g.
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:senha-de-teste
//     -kdfopt salt:qrv-pw:0123456789abcdef -kdfopt iter:100000 PBKDF2
// and cross-checked with Python's hashlib.pbkdf2_hmac("sha256", ...).
void PrintTo(const Vetor& v, std::ostream* os) { *os << v.id << " / \"" << v.senha << "\""; }

class HashPW : public ::testing::TestWithParam<Vetor> {};

TEST_P(HashPW, ConfereComReferenciaIndependente) {
  // Asserting the salt prefix first tells a changed prefix apart from a wrong hash.
  ASSERT_EQ(kPrefixoSalSenha, "qrv-pw:");
  EXPECT_EQ(hashPW(GetParam().id, GetParam().senha), GetParam().hash);
}

// The third vector has an empty id and an empty password, so the salt is just the prefix, and
// hashing must still give the reference.
INSTANTIATE_TEST_SUITE_P(
    Referencias, HashPW,
    ::testing::Values(Vetor{"0123456789abcdef", "senha-de-teste",
                            "337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8"},
                      Vetor{"fedcba9876543210", "çãõéàêíú",
                            "d197e3b92b68af5e0170da2b4d39945e81f24920d2baa2eb48cdbd3d10486633"},
                      Vetor{"", "", "1ffc4e616c08c8210a8eefc2f9001af09c2953855d531f62944fea494cad0ca2"}));

// Changing the last character or the first one, dropping one character, adding one, or comparing
// with an empty string must all give false.
TEST(HashesIguais, MesmoTamanhoETodosOsBytes) {
  const std::string a = "337350d8432c5463c24a56333066347e80a015b702a4231264051f63194088f8";
  std::string ultimo = a;
  ultimo.back() = '9';
  std::string primeiro = a;
  primeiro.front() = '4';
  EXPECT_TRUE(hashesIguais(a, std::string(a)));
  EXPECT_FALSE(hashesIguais(a, ultimo));
  EXPECT_FALSE(hashesIguais(a, primeiro));
  EXPECT_FALSE(hashesIguais(a, a.substr(0, 63)));
  EXPECT_FALSE(hashesIguais(a, a + "0"));
  EXPECT_FALSE(hashesIguais(a, ""));
}

struct Regra {
  const char* nome;
  std::string senha;
  Erro esperado;
};

void PrintTo(const Regra& r, std::ostream* os) { *os << r.nome << " \"" << r.senha << "\""; }

class ValidarSenhaNova : public ::testing::TestWithParam<Regra> {};

// Length is counted in code points and checked before the space rule: " abc" fails as too short.
TEST_P(ValidarSenhaNova, AplicaAsRegrasNaOrdem) { EXPECT_EQ(validarSenhaNova(GetParam().senha), GetParam().esperado); }

// A space is any Unicode white space at either end, such as tab, U+00A0 or U+3000, but not U+200B.
// A byte that is not valid UTF-8 counts as one character, so "\xe2\x80" plus "abcde" counts 2 + 5
// = 7. There is no upper limit on length.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValidarSenhaNova,
    ::testing::Values(
        Regra{"SeteCaracteres", "abcdefg", kCurta}, Regra{"OitoCaracteres", "abcdefgh", {}},
        Regra{"OitoAcentuadas", "çãõéàêíú", {}},             // 8 code points, 16 bytes
        Regra{"SeteAcentuadas", "çãõéàêí", kCurta},          // 14 bytes are still 7 characters
        Regra{"DoisEspacosAntes", "  abcdefgh", kEspaco}, Regra{"EspacoDepois", "abcdefgh ", kEspaco},
        Regra{"OitoEspacos", "        ", kCurta}, Regra{"Vazia", "", kCurta},
        Regra{"SoEspacosUnicode", "\t\n\v\f\r \u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", kCurta},
        Regra{"EspacoDuroAntes", "\u00A0abcdefgh", kEspaco}, Regra{"EspacoIdeograficoDepois", "abcdefgh\u3000", kEspaco},
        Regra{"TabDepois", "abcdefgh\t", kEspaco}, Regra{"EspacoNoMeio", "abcd efgh", {}},
        Regra{"LarguraZeroNaoEEspaco", "\u200Babcdefgh", {}},  // U+200B is not Unicode white space
        Regra{"EspacoAntesDeCurta", " abc", kCurta},           // the length rule comes first
        Regra{"OitoBytesInvalidos", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", {}},
        Regra{"SequenciaCortadaContaPorByte", "\xe2\x80" "abcde", kCurta},  // 2 + 5 = 7
        Regra{"SemLimiteSuperior", std::string(10000, 'x'), {}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
