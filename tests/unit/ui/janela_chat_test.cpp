/*
 * Tests chat-window painting and input through PintorGravador, which records each paint call as an
 * OpPintura so whole frames can be compared with lists built by hand. chatPintarRodape is checked
 * alone. ControleChatTeste connects a Conversa, whose sent JSON goes to enviados_ and whose clock
 * is the fixed agora_, to a ControleChat whose copies go to copiados_. The controller is opened on
 * a fake window at 96 DPI. The fixture's helpers build EventoUi values and feed them to the
 * controller, then paint and inspect the recorded ops, scroll position, focus and the fake
 * window's counters.
 */
#include "ui/janela_chat.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "unit/ui/ui_falsa.h"

namespace quorva {
namespace {

using teste::JanelaAbertaFalsa;
using teste::OpPintura;
using teste::opElipse;
using teste::opRetangulo;
using teste::opsArred;
using teste::opTexto;
using teste::PintorGravador;
using Tipo = OpPintura::Tipo;

// The footer painted alone, worked out by hand from the window's client size.
struct CasoRodape {
  // topo is H − s(66): 540 − 66 = 474 and 810 − 99 = 711. The field box starts s(14) in from the
  // left and s(14) below topo, and ends s(10) before the send arrow. The border is 2 when focused
  // and 1 otherwise, then scaled. The arrow is blue only when there is text.
  int dpi, W, H;
  bool focado, comTexto;
  int topo;
  Caixa caixa;
  int raio, borda;
  CorArgb corBorda;
  std::vector<PontoUi> seta;
  CorArgb corSeta;
};

// gtest uses this to name each parameter in its failure output.
void PrintTo(const CasoRodape& c, std::ostream* os) {
  *os << c.W << "x" << c.H << " at " << c.dpi << " DPI" << (c.focado ? ", focused" : "") << (c.comTexto ? ", with text" : "");
}

class Rodape : public ::testing::TestWithParam<CasoRodape> {};

// The expected order is: white background from topo down, a 1-px separator that is not scaled, the
// outer rounded box in the border colour, the same box inset by the border width in white, and
// finally the arrow polygon. Painting the inset white box over the outer one leaves only a ring of
// the border colour visible.
TEST_P(Rodape, PecasNasCoordenadasECores) {
  const CasoRodape& c = GetParam();
  PintorGravador p;
  chatPintarRodape(p, c.W, c.H, c.dpi, c.focado, c.comTexto);

  std::vector<OpPintura> esperado{opRetangulo({0, c.topo, c.W, c.H - c.topo}, 0xFFFFFFFF),
                                  opRetangulo({0, c.topo, c.W, 1}, 0xFFE4E6EA)};
  for (const auto& op : opsArred(c.caixa.x, c.caixa.y, c.caixa.w, c.caixa.h, c.raio, c.corBorda)) esperado.push_back(op);
  // The inner radius shrinks by the border width as well, for example 8 − 2 = 6.
  for (const auto& op : opsArred(c.caixa.x + c.borda, c.caixa.y + c.borda, c.caixa.w - 2 * c.borda,
                                 c.caixa.h - 2 * c.borda, c.raio - c.borda, 0xFFFFFFFF)) {
    esperado.push_back(op);
  }
  esperado.push_back(teste::op(Tipo::poligono, {}, c.corSeta, c.seta));
  EXPECT_EQ(p.ops, esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, Rodape,
    ::testing::Values(
        CasoRodape{96, 380, 540, true, true, 474, {14, 488, 316, 38}, 8, 2, 0xFF0066CC,
                   {{340, 494}, {366, 507}, {340, 520}, {345, 507}}, 0xFF0066CC},
        CasoRodape{96, 380, 540, false, false, 474, {14, 488, 316, 38}, 8, 1, 0xFFC8CCD3,
                   {{340, 494}, {366, 507}, {340, 520}, {345, 507}}, 0xFFB0B6C0},
        // s(66) = 99, s(14) = 21, s(38) = 57, s(26) = 39, s(8) = 12, s(2) = 3, s(1) = 2.
        CasoRodape{144, 570, 810, false, true, 711, {21, 732, 474, 57}, 12, 2, 0xFFC8CCD3,
                   {{510, 741}, {549, 760}, {510, 780}, {518, 760}}, 0xFF0066CC},
        CasoRodape{144, 570, 810, true, false, 711, {21, 732, 474, 57}, 12, 3, 0xFF0066CC,
                   {{510, 741}, {549, 760}, {510, 780}, {518, 760}}, 0xFFB0B6C0}));

// A window whose open, wake and close calls do nothing, so the Conversa can run without a real UI.
struct JanelaChatNula : JanelaChat {
  void abrir() override {}
  void acordar(bool) override {}
  void fechar() override {}
};

// A chat window of 380 × 540 at 96 DPI with the fixed 7-px measure: the list is 474 high, the field
// at (28, 497) 288 × 20, the send square at (340, 494) 26 wide. A message laid out at the top has its
// bubble at y 31 (s(12) + label 16 + s(3)), 56 high (s(4) + line 20 + time 16 + 2·s(8)).
class ControleChatTeste : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the vectors and agora_ captured by these
  // lambdas exist before conversa_, and conversa_ and janela_ exist before controle_. Opening in
  // the constructor is what accounts for the single beep checked later.
  ControleChatTeste()
      : conversa_(janelaChat_, [this](const std::string& j) { enviados_.push_back(j); }, [this] { return agora_; }),
        controle_(conversa_, [this](std::string s) { copiados_.push_back(std::move(s)); }) {
    controle_.aberta(janela_);
  }

  // Clearing the ops first means each check sees only the latest frame.
  void pintar() {
    pintor_.ops.clear();
    controle_.pintar(pintor_);
  }
  void evento(EventoUi e) { controle_.evento(e); }
  void focar(bool ativo = true) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::foco;
    e.ativo = ativo;
    evento(e);
  }
  void digitar(std::string texto) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::texto;
    e.texto = std::move(texto);
    evento(e);
  }
  void tecla(TeclaUi t, bool shift = false) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::tecla;
    e.tecla = t;
    e.shift = shift;
    evento(e);
  }
  void ctrl(char letra) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::tecla;
    e.tecla = TeclaUi::letra;
    e.letra = letra;
    e.ctrl = true;
    evento(e);
  }
  // Button 1 is used for clicks and drags, and button 3 for the context menu.
  void botao(int b, bool pressionado, int x, int y) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::botao;
    e.botao = b;
    e.pressionado = pressionado;
    e.ponto = {x, y};
    evento(e);
  }
  void clicar(int x, int y) {
    botao(1, true, x, y);
    botao(1, false, x, y);
  }
  // Setting botoes to 1 makes every move a drag with the first button held.
  void mover(int x, int y) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::movimento;
    e.ponto = {x, y};
    e.botoes = 1;
    evento(e);
  }
  // 120 is one wheel notch, and positive values scroll up.
  void roda(int delta) {
    EventoUi e;
    e.tipo = EventoUi::Tipo::roda;
    e.delta = delta;
    evento(e);
  }
  // k technician messages "mensagem k", each 87 px of content: 1756 in all for 20.
  void muitasMensagens(int n = 20) {
    for (int k = 0; k < n; ++k) conversa_.chatReceber("mensagem " + std::to_string(k));
  }
  int posicao() const { return controle_.lista().rolagem.posicao; }
  std::string hora() const { return chatHora(agora_); }

  JanelaChatNula janelaChat_;
  std::vector<std::string> enviados_;
  std::vector<std::string> copiados_;
  // A fixed instant keeps hora() the same for sending and for painting.
  std::chrono::system_clock::time_point agora_ = std::chrono::system_clock::from_time_t(1'800'000'000);
  Conversa conversa_;
  JanelaAbertaFalsa janela_;
  ControleChat controle_;
  PintorGravador pintor_;
};

// The 7-px measure gives "oi" 14 px and "tudo bem" 56 px. Message text sits s(12) right of and
// s(8) below the bubble's corner: 14 + 12 = 26 and 31 + 8 = 39. "Cliente" is 7 · 7 = 49 px, so its
// label ends at the right margin.
TEST_F(ControleChatTeste, BolhasRotulosLinhasEHoras) {
  conversa_.chatReceber("oi");
  conversa_.chatClienteEnvia("tudo bem");
  pintar();
  ASSERT_FALSE(pintor_.ops.empty());
  EXPECT_EQ(pintor_.ops[0], teste::op(Tipo::recorte, {0, 0, 380, 474}));
  EXPECT_EQ(pintor_.ops[1], opRetangulo({0, 0, 380, 474}, 0xFFFFFFFF));
  // "oi" 14 px: the bubble takes its minimum 72; "tudo bem" 56 px: 24 + 56 = 80, at 380 − 14 − 80.
  EXPECT_EQ(pintor_.daCor(0xFFECEEF2), opsArred(14, 31, 72, 56, 14, 0xFFECEEF2));
  EXPECT_EQ(pintor_.daCor(0xFF0066CC), opsArred(286, 118, 80, 56, 14, 0xFF0066CC));

  const auto textos = pintor_.doTipo(Tipo::texto);
  const std::string h = hora();
  const std::vector<OpPintura> esperado{
      opTexto({14, 14}, "Analista de suporte", {8, 400}, 0xFF787C84),
      opTexto({26, 39}, "oi", {10, 700}, 0xFF202124),
      opTexto({74 - 35, 31 + 56 - 8 - 14}, h, {8, 600}, 0xFF82868E),
      opTexto({380 - 14 - 49, 101}, "Cliente", {8, 400}, 0xFF787C84),  // right-aligned
      opTexto({298, 126}, "tudo bem", {10, 700}, 0xFFFFFFFF),
      opTexto({354 - 35, 118 + 56 - 8 - 14}, h, {8, 600}, 0xFFC8E0FF),
      opTexto({28, 497}, "Escreva uma mensagem...", {10, 400}, 0xFF8C919A),
  };
  EXPECT_EQ(textos, esperado);
  EXPECT_TRUE(pintor_.daCor(0xFFFFD666).empty());  // nothing selected

  // Select all from the list: both messages highlighted, their text in RGB(32,33,36).
  clicar(200, 300);
  ctrl('a');
  pintar();
  EXPECT_EQ(pintor_.daCor(0xFFFFD666),
            (std::vector<OpPintura>{opRetangulo({26, 39, 14, 20}, 0xFFFFD666), opRetangulo({298, 126, 56, 20}, 0xFFFFD666)}));
  const auto sel = pintor_.doTipo(Tipo::texto);
  // Selected text in the client's blue bubble switches from white to the dark text colour.
  EXPECT_EQ(sel[4], opTexto({298, 126}, "tudo bem", {10, 700}, 0xFF202124));
}

TEST_F(ControleChatTeste, CampoMostraPlaceholderSoSemFocoEVazio) {
  pintar();
  EXPECT_EQ(pintor_.doTipo(Tipo::texto).back(), opTexto({28, 497}, "Escreva uma mensagem...", {10, 400}, 0xFF8C919A));
  focar();
  pintar();
  const auto focado = pintor_.doTipo(Tipo::texto);
  EXPECT_TRUE(focado.empty());
  // With focus and no text, no text op is painted and the 1-px caret sits at the field's origin,
  // second to last before the arrow.
  EXPECT_EQ(pintor_.ops[pintor_.ops.size() - 2], opRetangulo({28, 497, 1, 20}, 0xFF202124));  // the caret
  digitar("olá");
  pintar();
  EXPECT_EQ(pintor_.doTipo(Tipo::texto), (std::vector<OpPintura>{opTexto({28, 497}, "olá", {10, 400}, 0xFF202124)}));
  // Once there is text, the arrow turns blue.
  EXPECT_EQ(pintor_.doTipo(Tipo::poligono).at(0).cor, 0xFF0066CC);
  focar(false);
  pintar();
  EXPECT_EQ(pintor_.doTipo(Tipo::texto), (std::vector<OpPintura>{opTexto({28, 497}, "olá", {10, 400}, 0xFF202124)}));
}

TEST_F(ControleChatTeste, CampoRolaParaMostrarOCursor) {
  focar();
  // 50 · 7 = 350 px. The field scrolls so the caret lands on its last column, 350 − 287 = 63, and
  // the text is drawn 63 px to the left. Pressing Home scrolls back to 0.
  digitar(std::string(50, 'a'));  // 350 px in a 288-px field: the caret at 350 − 287 from its left
  pintar();
  EXPECT_EQ(pintor_.doTipo(Tipo::texto), (std::vector<OpPintura>{opTexto({28 - 63, 497}, std::string(50, 'a'), {10, 400}, 0xFF202124)}));
  tecla(TeclaUi::inicio);
  pintar();
  EXPECT_EQ(pintor_.doTipo(Tipo::texto).at(0).r.x, 28);
}

TEST_F(ControleChatTeste, EnterEnviaOTextoComoDigitadoELimpa) {
  focar();
  // "á" arrives as its own event, and it is sent and stored exactly as typed. The last field of
  // the history entry is true for messages from the client.
  for (const char* parte : {"o", "l", "á"}) digitar(parte);
  const int antes = janela_.invalidacoes;
  tecla(TeclaUi::enter);
  ASSERT_EQ(enviados_.size(), 1u);
  const auto j = nlohmann::json::parse(enviados_[0]);
  EXPECT_EQ(j, (nlohmann::json{{"t", "chat"}, {"q", "Cliente"}, {"text", "olá"}, {"h", hora()}}));
  EXPECT_EQ(conversa_.chatHistorico().back(), (chatMsg{"Cliente", "olá", hora(), true}));
  EXPECT_EQ(controle_.campo().texto(), "");
  EXPECT_GT(janela_.invalidacoes, antes);
}

TEST_F(ControleChatTeste, EnterSoComEspacosNaoEnviaEMantem) {
  focar();
  digitar("   ");
  tecla(TeclaUi::enter);
  EXPECT_TRUE(enviados_.empty());
  // Text made only of spaces is neither sent nor cleared.
  EXPECT_EQ(controle_.campo().texto(), "   ");
}

TEST_F(ControleChatTeste, CliqueNaSetaEnviaEFocaOCampo) {
  focar();
  clicar(200, 300);  // the list takes the focus
  digitar("oi");     // and gives it back to the field with the letter
  clicar(200, 300);
  ASSERT_TRUE(controle_.listaFocada());
  // A point 6 px up and left of the send square still counts as a click on it. After sending, the
  // field has the focus.
  clicar(340 - 6, 494 - 6);  // a near miss still sends
  ASSERT_EQ(enviados_.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(enviados_[0]).at("text"), "oi");
  EXPECT_TRUE(controle_.campoFocado());
}

// Each "é" is 2 bytes. The paste stops at 1000 characters, which is 2000 bytes, and further typing
// is dropped. Backspace frees one character, so only the "x" of "xy" fits.
TEST_F(ControleChatTeste, LimiteDeMilCaracteres) {
  focar();
  std::string longo;
  for (int i = 0; i < 1500; ++i) longo += "é";
  janela_.areaTransferencia = longo;
  ctrl('v');
  EXPECT_EQ(controle_.campo().tamanho(), 1000u);
  digitar("x");
  EXPECT_EQ(controle_.campo().texto(), longo.substr(0, 2000));
  tecla(TeclaUi::backspace);
  digitar("xy");
  EXPECT_EQ(controle_.campo().texto(), longo.substr(0, 1998) + "x");
}

TEST_F(ControleChatTeste, LetraComAListaFocadaVaiParaOCampo) {
  focar();
  clicar(200, 300);
  ASSERT_TRUE(controle_.listaFocada());
  // A control character neither moves the focus nor enters the field. A printable letter moves the
  // focus to the field and is inserted there. Tab switches the focus between the list and the
  // field.
  digitar("\x01");  // control characters go nowhere
  EXPECT_TRUE(controle_.listaFocada());
  EXPECT_EQ(controle_.campo().texto(), "");
  digitar("k");
  EXPECT_TRUE(controle_.campoFocado());
  EXPECT_EQ(controle_.campo().texto(), "k");
  tecla(TeclaUi::tab);
  EXPECT_TRUE(controle_.listaFocada());
  tecla(TeclaUi::tab);
  EXPECT_TRUE(controle_.campoFocado());
}

// "bom dia" then "tudo bem": dragging from after "bo" to after "tudo" selects across both.
TEST_F(ControleChatTeste, CtrlCSemSelecaoNoCampoCopiaALista) {
  conversa_.chatReceber("bom dia");
  conversa_.chatClienteEnvia("tudo bem");
  focar();
  pintar();
  // The press lands 14 px, two characters, into "bom dia". The release lands 28 px, four
  // characters, into "tudo bem".
  botao(1, true, 26 + 14, 31 + 8 + 5);
  mover(298 + 28, 118 + 8 + 5);
  botao(1, false, 298 + 28, 118 + 8 + 5);
  // A copy spanning messages gives each as "label (hour): text", with the lines joined by CRLF.
  const std::string esperado = "Analista de suporte (" + hora() + "): m dia\r\nCliente (" + hora() + "): tudo";

  pintar();
  const auto textos = pintor_.doTipo(Tipo::texto);
  // A partly selected message is painted in runs, so the unselected "bo" is drawn separately from
  // the selected "m dia".
  EXPECT_EQ(textos[1], opTexto({26, 39}, "bo", {10, 700}, 0xFF202124));
  EXPECT_EQ(textos[2], opTexto({40, 39}, "m dia", {10, 700}, 0xFF202124));
  EXPECT_EQ(textos[5], opTexto({298, 126}, "tudo", {10, 700}, 0xFF202124));  // selected, on blue
  EXPECT_EQ(textos[6], opTexto({326, 126}, " bem", {10, 700}, 0xFFFFFFFF));
  EXPECT_EQ(pintor_.daCor(0xFFFFD666),
            (std::vector<OpPintura>{opRetangulo({40, 39, 35, 20}, 0xFFFFD666), opRetangulo({298, 126, 28, 20}, 0xFFFFD666)}));

  // The list's selection is copied both with the list focused and with the field focused but
  // holding no selection of its own.
  ctrl('c');  // the list has the focus
  tecla(TeclaUi::tab);
  ctrl('c');  // the field, with nothing selected in it
  EXPECT_EQ(copiados_, (std::vector<std::string>{esperado, esperado}));
}

TEST_F(ControleChatTeste, CtrlCComSelecaoNoCampoCopiaOCampo) {
  conversa_.chatReceber("bom dia");
  focar();
  pintar();
  clicar(200, 300);
  ctrl('a');
  ASSERT_TRUE(controle_.lista().selecao.ativa);
  digitar("abc");
  // A selection inside the field is copied ahead of the list's active one. Ctrl+X copies it too
  // and removes it from the field.
  tecla(TeclaUi::esquerda, true);
  tecla(TeclaUi::esquerda, true);
  ctrl('c');
  ctrl('x');
  EXPECT_EQ(copiados_, (std::vector<std::string>{"bc", "bc"}));
  EXPECT_EQ(controle_.campo().texto(), "a");
}

TEST_F(ControleChatTeste, MenuDeContexto) {
  conversa_.chatReceber("bom dia");
  pintar();
  // The menu opens when the right button is released, at the pointer. "Copiar" is disabled while
  // nothing is selected.
  botao(3, false, 100, 200);
  ASSERT_EQ(janela_.menus.size(), 1u);
  EXPECT_EQ(janela_.menus[0].ponto, (PontoUi{100, 200}));
  const auto& itens = janela_.menus[0].itens;
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].id, 1);
  EXPECT_EQ(itens[0].titulo, "Copiar");
  EXPECT_FALSE(itens[0].habilitado);
  EXPECT_EQ(itens[1].id, 2);
  EXPECT_EQ(itens[1].titulo, "Selecionar tudo");
  EXPECT_TRUE(itens[1].habilitado);

  EventoUi escolha;
  escolha.tipo = EventoUi::Tipo::menu;
  // Choosing item 2 selects everything, which enables "Copiar". Choosing item 1 then copies only
  // the message text.
  escolha.escolha = 2;
  evento(escolha);
  botao(3, false, 100, 200);
  EXPECT_TRUE(janela_.menus.at(1).itens[0].habilitado);
  escolha.escolha = 1;
  evento(escolha);
  EXPECT_EQ(copiados_, (std::vector<std::string>{"bom dia"}));
  // y 500 is below topo 474, in the footer.
  botao(3, false, 100, 500);  // the footer has no menu
  EXPECT_EQ(janela_.menus.size(), 2u);
}

// Content 1756 in a list 474 high: stuck to the end at 1282.
TEST_F(ControleChatTeste, RodaRolaS60PorEntalhe) {
  // Each pass reopens the controller at the new DPI and adds 20 more messages. One notch scrolls
  // s(60) up and unsticks the list from the end. Two notches back down are clamped at the end and
  // stick it again.
  for (const auto& [dpi, passo] : {std::pair{96, 60}, std::pair{144, 90}}) {
    janela_.dpi_ = dpi;
    controle_.aberta(janela_);  // a display change: laid out again at this DPI
    muitasMensagens();
    pintar();
    const int fim = posicao();
    ASSERT_GT(fim, 2 * passo);
    roda(120);
    EXPECT_EQ(posicao(), fim - passo);
    EXPECT_FALSE(controle_.lista().rolagem.grudado);
    roda(-240);
    EXPECT_EQ(posicao(), fim);
    EXPECT_TRUE(controle_.lista().rolagem.grudado);
  }
}

TEST_F(ControleChatTeste, ArrastarAbaixoDaListaRolaUmaLinhaPorMovimento) {
  muitasMensagens();
  pintar();
  // A large upward scroll clamps the position at 0.
  roda(120 * 100);
  ASSERT_EQ(posicao(), 0);
  pintar();
  botao(1, true, 30, 45);
  // Each move that stays outside the list while a selection drag is held scrolls by one 20-px
  // line: down when below the list and up when above it.
  mover(30, 474 + 10);
  EXPECT_EQ(posicao(), 20);
  mover(30, 474 + 10);
  EXPECT_EQ(posicao(), 40);
  EXPECT_TRUE(controle_.lista().selecao.ativa);
  mover(30, -5);
  EXPECT_EQ(posicao(), 20);
  botao(1, false, 30, -5);
  mover(30, 474 + 10);  // released: no more scrolling
  EXPECT_EQ(posicao(), 20);
}

TEST_F(ControleChatTeste, BarraDeRolagemPintadaEArrastavel) {
  muitasMensagens();
  pintar();
  // 1756 − 474 = 1282.
  ASSERT_EQ(posicao(), 1282);
  // Thumb 474·474/1756 = 127 high at the bottom of the track, s(6) wide, s(2) from the edge.
  EXPECT_EQ(pintor_.daCor(corPolegarBarra), opsArred(372, 347, 6, 127, 3, corPolegarBarra));
  botao(1, true, 375, 400);
  mover(375, 400 - 347);  // the thumb's top to 0
  botao(1, false, 375, 53);
  EXPECT_EQ(posicao(), 0);
  // A click on the track moves the position by one list height, 474.
  clicar(375, 300);  // the track below the thumb: a page down
  EXPECT_EQ(posicao(), 474);
  clicar(375, 5);  // above it: a page up
  EXPECT_EQ(posicao(), 0);
}

TEST_F(ControleChatTeste, MensagemNovaDepoisDeRolarVoltaAoFim) {
  muitasMensagens();
  pintar();
  roda(120);
  pintar();
  const int rolado = posicao();
  conversa_.chatReceber("nova");
  pintar();
  // A new message does not move a list the user has scrolled up. The next wake sticks it to the
  // new end, 1756 + 87 − 474 = 1369.
  EXPECT_EQ(posicao(), rolado);  // scrolled up: stays
  controle_.acordar(true);
  pintar();
  EXPECT_EQ(posicao(), 1756 + 87 - 474);
  EXPECT_TRUE(controle_.lista().rolagem.grudado);
}

TEST_F(ControleChatTeste, AberturaBipaUmaVezEReaberturaGuardaOEstado) {
  // Opening beeps once, and the first wake after opening adds no beep.
  EXPECT_EQ(janela_.beeps, 1);
  controle_.acordar(true);  // the wake behind the message that opened the window
  EXPECT_EQ(janela_.beeps, 1);
  controle_.acordar(true);
  EXPECT_EQ(janela_.beeps, 2);

  conversa_.chatReceber("bom dia");
  focar();
  digitar("meio escrito");
  pintar();
  clicar(200, 300);
  ctrl('a');
  JanelaAbertaFalsa outra;  // the desktop moved to another display
  // Reopening on another window keeps the draft and the selection and does not beep.
  controle_.aberta(outra);
  EXPECT_EQ(outra.beeps, 0);
  EXPECT_EQ(controle_.campo().texto(), "meio escrito");
  EXPECT_TRUE(controle_.lista().selecao.ativa);
}

// For a window state and the sender of the new message, the expected number of attention requests
// and beeps. Only a technician's message beeps, and it asks for attention only while the window is
// minimised.
struct CasoDespertar {
  bool minimizada, tecnico;
  int atencoes, beeps;
};

void PrintTo(const CasoDespertar& c, std::ostream* os) {
  *os << (c.minimizada ? "minimised, " : "") << (c.tecnico ? "technician" : "user");
}

class Despertar : public ControleChatTeste, public ::testing::WithParamInterface<CasoDespertar> {};

TEST_P(Despertar, AtencaoEBeep) {
  const CasoDespertar& c = GetParam();
  controle_.acordar(true);  // the opening's own wake
  // Resetting beeps removes the opening's beep from the count.
  janela_.beeps = 0;
  janela_.minimizada_ = c.minimizada;
  controle_.acordar(c.tecnico);
  EXPECT_EQ(janela_.atencoes, c.atencoes);
  EXPECT_EQ(janela_.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Casos, Despertar,
                         ::testing::Values(CasoDespertar{true, true, 1, 1}, CasoDespertar{false, true, 0, 1},
                                           CasoDespertar{true, false, 0, 0}, CasoDespertar{false, false, 0, 0}));

TEST_F(ControleChatTeste, Cursores) {
  conversa_.chatReceber("bom dia");
  pintar();
  const struct {
    PontoUi ponto;
    CursorUi cursor;
  } casos[] = {
      {{353, 507}, CursorUi::mao},    {{340, 494}, CursorUi::mao},  {{337, 494}, CursorUi::seta},
      {{30, 45}, CursorUi::texto},    {{200, 45}, CursorUi::seta},  {{100, 505}, CursorUi::texto},
      {{5, 530}, CursorUi::seta},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(controle_.cursor(c.ponto), c.cursor) << c.ponto.x << "," << c.ponto.y;
  }
}

TEST_F(ControleChatTeste, FecharPedidoFechaAJanela) {
  EventoUi e;
  e.tipo = EventoUi::Tipo::fechar;
  evento(e);
  // A close request closes the window exactly once.
  EXPECT_EQ(janela_.fechamentos, 1);
}

}  // namespace
}  // namespace quorva
