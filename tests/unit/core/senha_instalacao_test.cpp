/*
 * Tests senhaDeInstalacao, which returns the word after the first exact "--senha" in argv.
 * Position 0 is searched too, the match is case-sensitive, and "--senha=" is not recognised. The
 * next word is taken even when it looks like an option. It returns empty when the flag is absent
 * or is the last word.
 */
#include "core/senha_instalacao.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

struct Caso {
  std::vector<std::string> argv;
  std::string senha;
};

class SenhaDeInstalacao : public ::testing::TestWithParam<Caso> {};

TEST_P(SenhaDeInstalacao, PrimeiroSenhaDaLinhaInteira) { EXPECT_EQ(senhaDeInstalacao(GetParam().argv), GetParam().senha); }

INSTANTIATE_TEST_SUITE_P(
    LinhaDeComando, SenhaDeInstalacao,
    ::testing::Values(Caso{{}, ""}, Caso{{"quorva-agent.exe"}, ""}, Caso{{"quorva-agent.exe", "--senha", "abc"}, "abc"},
                      Caso{{"quorva-agent.exe", "x", "--senha"}, ""},
                      Caso{{"--senha", "abc"}, "abc"},  // the program name position counts too
                      Caso{{"quorva-agent.exe", "--senha", "a", "--senha", "b"}, "a"},
                      Caso{{"quorva-agent.exe", "--senha", "--silencioso"}, "--silencioso"},
                      Caso{{"quorva-agent.exe", "--SENHA", "abc"}, ""},
                      Caso{{"quorva-agent.exe", "--senha=abc"}, ""},
                      Caso{{"quorva-agent.exe", "--silencioso", "--senha", "com espaço"}, "com espaço"}));

}  // namespace
}  // namespace quorva
