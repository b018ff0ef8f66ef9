#include "ui/chat_quebra.h"

#include <gtest/gtest.h>

#include "unit/ui/medidor_fixo.h"

namespace quorva {
namespace {

struct CasoQuebra {
  std::string nome;
  std::u16string texto;
  int largura;
  std::vector<chatLinha> esperado;
};

void PrintTo(const CasoQuebra& c, std::ostream* os) { *os << c.nome; }

class ChatQuebrar : public ::testing::TestWithParam<CasoQuebra> {};

TEST_P(ChatQuebrar, Linhas) {
  const auto& c = GetParam();
  EXPECT_EQ(chatQuebrar(c.texto, c.largura, teste::larguraFixa), c.esperado);
}

// Widths: letters 7, space 3, 'i' 4; a surrogate pair 7.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChatQuebrar,
    ::testing::Values(
        CasoQuebra{"cabe_inteira", u"abc", 100, {{0, 3, 21}}},
        CasoQuebra{"largura_exata", u"abc", 21, {{0, 3, 21}}},
        CasoQuebra{"texto_vazio", u"", 50, {{0, 0, 0}}},
        CasoQuebra{"paragrafo_vazio", u"ab\n\ncd", 100, {{0, 2, 14}, {3, 3, 0}, {4, 6, 14}}},
        CasoQuebra{"lf_final", u"ab\n", 100, {{0, 2, 14}, {3, 3, 0}}},
        CasoQuebra{"so_lf", u"\n", 100, {{0, 0, 0}, {1, 1, 0}}},
        // "aaa b" is 31 > 30: back to the space at 3, kept on the line and in its width.
        CasoQuebra{"espaco_para_tras", u"aaa bbb", 30, {{0, 4, 24}, {4, 7, 21}}},
        // The first character that does not fit is a space: kept on the line, not in its width.
        CasoQuebra{"espaco_no_corte", u"aaaa bbb", 28, {{0, 5, 28}, {5, 8, 21}}},
        CasoQuebra{"espaco_no_corte_no_fim", u"aaaa ", 28, {{0, 5, 28}}},
        CasoQuebra{"palavra_longa_quebra_dura", u"abcdefghjk", 30, {{0, 4, 28}, {4, 8, 28}, {8, 10, 14}}},
        // A space at the line's own start is no break point.
        CasoQuebra{"espaco_so_no_inicio", u" abcdef", 30, {{0, 4, 24}, {4, 7, 21}}},
        CasoQuebra{"caractere_mais_largo", u"ab", 5, {{0, 1, 7}, {1, 2, 7}}},
        CasoQuebra{"largura_zero", u"a b", 0, {{0, 2, 7}, {2, 3, 7}}},
        CasoQuebra{"dois_paragrafos_quebrados", u"aaa bbb\nccc ddd", 30,
                   {{0, 4, 24}, {4, 7, 21}, {8, 12, 24}, {12, 15, 21}}},
        // The emoji is two code units; indexes count both.
        CasoQuebra{"fora_do_bmp", u"a\xD83D\xDE00 b", 20, {{0, 4, 17}, {4, 5, 7}}}),
    [](const auto& info) { return info.param.nome; });

TEST(ChatQuebrar, BuscaBinariaNaoMedeCaractereACaractere) {
  // Two lines of 500 characters: a search per line, not hundreds of measures.
  int chamadas = 0;
  const auto medir = [&](std::u16string_view s) {
    ++chamadas;
    return teste::larguraFixa(s);
  };
  const std::u16string texto(1000, u'a');
  EXPECT_EQ(chatQuebrar(texto, 3500, medir), (std::vector<chatLinha>{{0, 500, 3500}, {500, 1000, 3500}}));
  EXPECT_LE(chamadas, 30);
}

}  // namespace
}  // namespace quorva
