/*
 * Tests Chat and Sobreposicao against UiFalsa, which records each window it is asked to open
 * together with its options, its controller, the callbacks posted to its thread, and a hook for
 * the user quitting. A chat window opens on the first received message, and each later message
 * only posts a wake. An overlay opens on the first stroke, and its repaint requests are collapsed
 * while one is already queued.
 */
#include "ui/janelas_ui.h"

#include <gtest/gtest.h>

#include "support/plataforma_falsa.h"
#include "unit/ui/ui_falsa.h"

namespace quorva {
namespace {

using teste::JanelaAbertaFalsa;
using teste::UiFalsa;

TEST(JanelaChatUi, AbreUmaVezAcordaEReabreDepoisDeSair) {
  UiFalsa ui;
  std::vector<std::string> enviados;
  Chat chat(ui, [&](const std::string& j) { enviados.push_back(j); }, [](std::string) {});
  Conversa& conversa = chat.conversa();

  conversa.chatReceber("oi");
  ASSERT_EQ(ui.abertas.size(), 1u);
  const OpcoesJanela& o = ui.abertas[0].opcoes;
  EXPECT_EQ(o.tipo, TipoJanelaUi::normal);
  EXPECT_EQ(o.titulo, "Chat");
  EXPECT_EQ(o.tamanho, (TamanhoUi{380, 540}));
  EXPECT_EQ(o.minimo, (TamanhoUi{320, 380}));
  EXPECT_EQ(o.margem, 16);
  EXPECT_EQ(o.margemSemArea, 60);
  // Each received message posts one wake to the window's thread.
  EXPECT_EQ(ui.abertas[0].fio->postadas.size(), 1u);  // the wake

  conversa.chatReceber("tudo bem?");
  ASSERT_EQ(ui.abertas.size(), 1u);
  auto& primeira = ui.abertas[0];
  ASSERT_EQ(primeira.fio->postadas.size(), 2u);

  // The window's thread: made, then the posted wakes run on its controller.
  JanelaAbertaFalsa janela;
  primeira.controle->aberta(janela);
  // The first wake is absorbed by the opening's own beep, so the two beeps are the opening and the
  // second message.
  for (auto& f : primeira.fio->postadas) f(*primeira.controle, janela);
  EXPECT_EQ(janela.beeps, 2);  // the opening, then the second message

  // Once the user quits, the next message opens a new window and the history keeps all three
  // messages.
  primeira.aoSair();  // the user closed it
  conversa.chatReceber("de novo");
  ASSERT_EQ(ui.abertas.size(), 2u);
  EXPECT_EQ(conversa.chatHistorico().size(), 3u);

  // Ending the conversation closes only the window that is open now. Receiving messages never
  // sends anything.
  conversa.chatEncerrar();
  EXPECT_TRUE(ui.abertas[1].fio->fechada);
  EXPECT_FALSE(ui.abertas[0].fio->fechada);
  EXPECT_TRUE(enviados.empty());
}

// A message sent by the client opens no window, and ending the conversation with no window does
// nothing.
TEST(JanelaChatUi, SemJanelaNaoAcordaNemFecha) {
  UiFalsa ui;
  Chat chat(ui, [](const std::string&) {}, [](std::string) {});
  chat.conversa().chatClienteEnvia("oi");
  chat.conversa().chatEncerrar();
  EXPECT_TRUE(ui.abertas.empty());
}

TEST(JanelaDesenhoUi, AbreRepintaEFecha) {
  UiFalsa ui;
  Sobreposicao s(ui, [] { return Retangulo{0, 0, 1920, 1080}; }, [](auto, auto) { return true; });
  const PontoNormal pts[] = {{0.5, 0.5}};
  s.desenho().desenhoRecebido(&s, "p", 1, pts);
  ASSERT_EQ(ui.abertas.size(), 1u);
  auto& j = ui.abertas[0];
  EXPECT_EQ(j.opcoes.tipo, TipoJanelaUi::sobreposicao);
  s.desenho().desenhoRecebido(&s, "p", 1, pts);
  EXPECT_EQ(ui.abertas.size(), 1u);

  // Strokes coming faster than the window repaints leave one repaint in its queue.
  ASSERT_EQ(j.fio->postadas.size(), 1u);
  JanelaAbertaFalsa janela;
  j.controle->aberta(janela);
  j.fio->postadas[0](*j.controle, janela);
  EXPECT_EQ(janela.invalidacoes, 1);
  // Once it ran, the next stroke asks again.
  s.desenho().desenhoRecebido(&s, "p", 1, pts);
  ASSERT_EQ(j.fio->postadas.size(), 2u);
  j.fio->postadas[1](*j.controle, janela);
  EXPECT_EQ(janela.invalidacoes, 2);

  // Closing marks the thread closed. The overlay counts as not open only after the window has
  // actually quit.
  s.desenho().drFechar();
  EXPECT_TRUE(j.fio->fechada);
  j.aoSair();
  EXPECT_FALSE(s.desenho().janelaAberta());
}

}  // namespace
}  // namespace quorva
