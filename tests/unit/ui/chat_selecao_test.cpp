/*
 * Checks text selection over the chat. A PosicaoChat is a message index plus a UTF-16 offset into
 * that message's text. chatParteSelecionada turns an anchor/focus pair into the span of one
 * message, chatTextoSelecionado builds the copied text from those spans, and chatSelecionarTudo
 * spans the whole history. chatCharEm, chatAcertar and chatSobreBolha map pixels back to positions
 * using a chatMedir layout and the fixed-width measurer.
 */
#include "ui/chat_selecao.h"

#include <gtest/gtest.h>

#include "unit/ui/medidor_fixo.h"

namespace quorva {
namespace {

// Shared history for the copy cases: offsets 4..7 of the first text are "dia", and 18 is its end.
const std::vector<chatMsg> conversa{{"Analista de suporte", "Bom dia, tudo bem?", "10:00", false},
                                    {"Cliente", "Tudo certo", "10:01", true},
                                    {"Analista de suporte", "Vou abrir o painel", "10:02", false}};

// i is the message being asked about, and tamanho is its length in UTF-16 units.
struct CasoParte {
  PosicaoChat ancora, foco;
  int i, tamanho;
  std::optional<TrechoSelecionado> esperado;
};

class ChatParteSelecionada : public ::testing::TestWithParam<CasoParte> {};

TEST_P(ChatParteSelecionada, ParteDaMensagem) {
  const auto& c = GetParam();
  EXPECT_EQ(chatParteSelecionada(c.ancora, c.foco, c.i, c.tamanho), c.esperado);
}

// Anchor and focus are put in order first. The first message runs from its offset to the end,
// middle ones are whole, and the last runs from 0 to its offset; any other message gives nullopt.
// Offsets past tamanho are capped, and a capped empty span is still returned rather than nullopt.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChatParteSelecionada,
    ::testing::Values(CasoParte{{0, 2}, {0, 5}, 0, 10, TrechoSelecionado{2, 5}},
                      CasoParte{{0, 5}, {0, 2}, 0, 10, TrechoSelecionado{2, 5}},   // anchor after focus
                      CasoParte{{2, 3}, {0, 4}, 0, 10, TrechoSelecionado{4, 10}},  // start message
                      CasoParte{{2, 3}, {0, 4}, 1, 7, TrechoSelecionado{0, 7}},    // between: all of it
                      CasoParte{{2, 3}, {0, 4}, 2, 10, TrechoSelecionado{0, 3}},   // end message
                      CasoParte{{2, 3}, {0, 4}, 3, 10, std::nullopt},              // outside
                      CasoParte{{0, 50}, {1, 50}, 0, 10, TrechoSelecionado{10, 10}},  // capped, empty
                      CasoParte{{0, 2}, {1, 50}, 1, 7, TrechoSelecionado{0, 7}}));

struct CasoTexto {
  std::string nome;
  PosicaoChat ancora, foco;
  std::string esperado;
};

void PrintTo(const CasoTexto& c, std::ostream* os) { *os << c.nome; }

class ChatTextoSelecionado : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(ChatTextoSelecionado, TextoCopiado) {
  const auto& c = GetParam();
  EXPECT_EQ(chatTextoSelecionado(conversa, c.ancora, c.foco), c.esperado);
}

// A selection inside one message copies bare text. Across messages each part gets a "name (time):
// " prefix, and parts are joined by CRLF with none after the last. A focus past the history, such
// as message 9, is capped at the end of the last message.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChatTextoSelecionado,
    ::testing::Values(
        CasoTexto{"dentro_de_uma", {0, 4}, {0, 7}, "dia"},
        CasoTexto{"dentro_de_uma_invertida", {0, 7}, {0, 4}, "dia"},
        CasoTexto{"vazia", {1, 3}, {1, 3}, ""},
        CasoTexto{"duas_mensagens", {0, 9}, {1, 4}, "Analista de suporte (10:00): tudo bem?\r\nCliente (10:01): Tudo"},
        CasoTexto{"duas_mensagens_invertida", {1, 4}, {0, 9}, "Analista de suporte (10:00): tudo bem?\r\nCliente (10:01): Tudo"},
        CasoTexto{"tres_mensagens", {2, 3}, {0, 14}, "Analista de suporte (10:00): bem?\r\nCliente (10:01): Tudo certo\r\n"
                                                       "Analista de suporte (10:02): Vou"},
        // Empty parts at the ends give no line.
        CasoTexto{"fim_no_inicio_da_seguinte", {0, 9}, {1, 0}, "Analista de suporte (10:00): tudo bem?"},
        CasoTexto{"inicio_no_fim_da_anterior", {0, 18}, {2, 3}, "Cliente (10:01): Tudo certo\r\nAnalista de suporte (10:02): Vou"},
        CasoTexto{"alem_do_historico", {1, 5}, {9, 0}, "Cliente (10:01): certo\r\nAnalista de suporte (10:02): Vou abrir o painel"}),
    [](const auto& info) { return info.param.nome; });

// An empty history copies nothing, whatever the positions.
TEST(ChatTextoSelecionado, HistoricoVazio) { EXPECT_EQ(chatTextoSelecionado({}, {0, 0}, {0, 3}), ""); }

TEST(ChatTextoSelecionado, IndicesUtf16ForaDoBmp) {
  // "a😀b": the emoji takes code units 1 and 2.
  const std::vector<chatMsg> msgs{{"Cliente", "a\xF0\x9F\x98\x80" "b", "10:00", true},
                                  {"Cliente", "c", "10:00", true}};
  EXPECT_EQ(chatTextoSelecionado(msgs, {0, 1}, {0, 3}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(chatTextoSelecionado(msgs, {0, 3}, {0, 4}), "b");
  // Crossing into message 1 adds prefixes even though each part is a single character.
  EXPECT_EQ(chatTextoSelecionado(msgs, {0, 3}, {1, 1}), "Cliente (10:00): b\r\nCliente (10:00): c");
  // Half a pair cannot be written as UTF-8.
  EXPECT_EQ(chatTextoSelecionado(msgs, {0, 0}, {0, 2}), "a\xEF\xBF\xBD");
}

// Select-all anchors at the start of the first message and focuses at the end of the last, counted
// in UTF-16 units: "a" plus the two-unit character is 3. An empty history gives no selection.
TEST(ChatSelecionarTudo, DoInicioAoFimEmUnidadesUtf16) {
  const std::vector<chatMsg> msgs{{"Cliente", "x", "10:00", true}, {"Cliente", "a\xF0\x9F\x98\x80", "10:00", true}};
  const auto s = chatSelecionarTudo(msgs);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ancora, (PosicaoChat{0, 0}));
  EXPECT_EQ(s->foco, (PosicaoChat{1, 3}));
  EXPECT_TRUE(s->ativa);
  EXPECT_FALSE(chatSelecionarTudo({}));
}

// d is the pixel offset from the start of linha; the result is an index into texto, not into the
// line.
struct CasoCharEm {
  std::u16string texto;
  chatLinha linha;
  int d;
  int esperado;
};

// Prints the line and the offset so that failing cases can be told apart.
void PrintTo(const CasoCharEm& c, std::ostream* os) { *os << c.linha << " d=" << c.d; }

class ChatCharEm : public ::testing::TestWithParam<CasoCharEm> {};

// The nearest boundary wins: d = 3 is nearer 0 than 7 and gives 0, while d = 4 gives 1. A tie,
// such as 2 between 0 and 4, goes left. Offsets below 0 or past the width clamp to the line's
// start or end. On the second line of "aaa bbb", d = 8 is nearest 7, giving 4 + 1 = 5.
TEST_P(ChatCharEm, FronteiraMaisProxima) {
  const auto& c = GetParam();
  EXPECT_EQ(chatCharEm(c.texto, c.linha, c.d, teste::larguraFixa), c.esperado) << "d " << c.d;
}

// "abcde": boundaries at 0, 7, 14, 21, 28, 35. "iiii": 0, 4, 8, 12, 16, so ties are possible.
INSTANTIATE_TEST_SUITE_P(Casos, ChatCharEm,
                         ::testing::Values(CasoCharEm{u"abcde", {0, 5, 35}, 0, 0}, CasoCharEm{u"abcde", {0, 5, 35}, -9, 0},
                                           CasoCharEm{u"abcde", {0, 5, 35}, 35, 5}, CasoCharEm{u"abcde", {0, 5, 35}, 99, 5},
                                           CasoCharEm{u"abcde", {0, 5, 35}, 3, 0}, CasoCharEm{u"abcde", {0, 5, 35}, 4, 1},
                                           CasoCharEm{u"abcde", {0, 5, 35}, 10, 1}, CasoCharEm{u"abcde", {0, 5, 35}, 11, 2},
                                           CasoCharEm{u"abcde", {0, 5, 35}, 34, 5},
                                           CasoCharEm{u"iiii", {0, 4, 16}, 2, 0},   // tie stays left
                                           CasoCharEm{u"iiii", {0, 4, 16}, 6, 1},   // tie stays left
                                           CasoCharEm{u"iiii", {0, 4, 16}, 7, 2},
                                           // Second line of "aaa bbb" (from 4): offsets count from its start.
                                           CasoCharEm{u"aaa bbb", {4, 7, 21}, 8, 5},
                                           // Break space at the line's end: past the width is past the space.
                                           CasoCharEm{u"aaaa bbb", {0, 5, 28}, 28, 5},
                                           CasoCharEm{u"aaaa bbb", {0, 5, 28}, 27, 4}));

class ChatAcertar : public ::testing::Test {
 protected:
  // Width 300 at 96 DPI, lines 16 high (see the layout test): bubble 0 at x 14, y 28..76, one line
  // "oi"; bubble 1 at x 80, y 104..168, lines [0,26) and [26,30).
  void SetUp() override {
    msgs_ = {{"Analista de suporte", "oi", "10:00", false}, {"Cliente", std::string(30, 'a'), "10:01", true}};
    layout_ = chatMedir(300, msgs_, medidor_, 96);
  }
  // Hit-tests at 96 DPI; rolagem is the scroll offset, and x and y are view coordinates.
  std::optional<PosicaoChat> acertar(int x, int y, int rolagem = 0) {
    return chatAcertar(layout_, rolagem, x, y, 96, teste::larguraFixa);
  }
  teste::MedidorFixo medidor_;
  std::vector<chatMsg> msgs_;
  LayoutChat layout_;
};

TEST_F(ChatAcertar, ItemMaisProximoLinhaECaractere) {
  // Text starts 12 px inside the bubble, so 14 + 12 + 7 is one 7-px character into "oi", which is
  // offset 1.
  EXPECT_EQ(acertar(14 + 12 + 7, 40), (PosicaoChat{0, 1}));
  EXPECT_EQ(acertar(0, 0), (PosicaoChat{0, 0}));          // above everything: first item, start
  EXPECT_EQ(acertar(299, 0), (PosicaoChat{0, 2}));        // past the line's width: its end
  // y 104 + 8 falls on the first text line, and 21 px is three characters. 16 lower is the second
  // line, which starts at 26, so the result is 26 + 3 = 29.
  EXPECT_EQ(acertar(80 + 12 + 21, 104 + 8), (PosicaoChat{1, 3}));
  EXPECT_EQ(acertar(80 + 12 + 21, 104 + 8 + 16), (PosicaoChat{1, 29}));  // second line
  EXPECT_EQ(acertar(80 + 12 + 21, 999), (PosicaoChat{1, 29}));           // below: last line
  // Past the end of the last line gives the text's full length, 30.
  EXPECT_EQ(acertar(299, 999), (PosicaoChat{1, 30}));
  // Between the bubbles (76 and 104): nearer edge wins, the first on a tie.
  EXPECT_EQ(acertar(0, 89).value().msg, 0);
  // 90 is 14 from both 76 and 104, a tie, so message 0 is still chosen.
  EXPECT_EQ(acertar(0, 90).value().msg, 0);
  EXPECT_EQ(acertar(0, 91).value().msg, 1);
  // Scrolled by 100: bubble 1 shows at 4..68.
  EXPECT_EQ(acertar(80 + 12 + 21, 4 + 8, 100), (PosicaoChat{1, 3}));
}

TEST_F(ChatAcertar, SemItensOuSemAlturaDeLinha) {
  // An empty layout, or a zero line height, gives no position.
  EXPECT_FALSE(chatAcertar(LayoutChat{}, 0, 10, 10, 96, teste::larguraFixa));
  layout_.alturaLinha = 0;
  EXPECT_FALSE(acertar(20, 40));
}

TEST_F(ChatAcertar, SobreABolhaComBordas) {
  const chatItem& b = layout_.itens[1];  // x 80..286, y 104..168
  // Edges count as inside: x 80..286 is 80 + 206, and y 104..168 is 104 + 64; one pixel past any
  // edge is outside. With a scroll of 100, view y 4 is content y 104, and view y 69 is content y
  // 169.
  EXPECT_TRUE(chatSobreBolha(b, 0, 80, 104));
  EXPECT_TRUE(chatSobreBolha(b, 0, 286, 168));
  EXPECT_FALSE(chatSobreBolha(b, 0, 79, 120));
  EXPECT_FALSE(chatSobreBolha(b, 0, 287, 120));
  EXPECT_FALSE(chatSobreBolha(b, 0, 100, 169));
  EXPECT_TRUE(chatSobreBolha(b, 100, 100, 4));
  EXPECT_FALSE(chatSobreBolha(b, 100, 100, 104 + 65 - 100));
}

}  // namespace
}  // namespace quorva
