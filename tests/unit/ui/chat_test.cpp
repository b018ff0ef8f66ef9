/*
 * Checks Conversa, which keeps the chat history and drives a JanelaChat. Incoming technician text
 * (chatReceber) and the user's own text (chatClienteEnvia) are cleaned, stamped with the injected
 * clock and stored. A received message opens the window when it is not open, and each stored
 * message wakes it, with true for the technician. Sent messages also go out as JSON through the
 * send callback. chatEncerrar empties the history and closes the window, and janelaSaiu clears the
 * open flag.
 */
#include "ui/chat.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorva {
namespace {

// Records the calls; each call also reads the conversation, which would deadlock if the chat lock
// were held while calling out.
struct JanelaFalsa : JanelaChat {
  // Set right after Conversa is built, because Conversa takes the window first.
  Conversa* conversa = nullptr;
  int aberturas = 0;
  int fechamentos = 0;
  bool falharAbrir = false;
  std::vector<bool> despertares;
  // History size seen at each wake, showing that the message is stored before acordar is called.
  std::vector<std::size_t> historicoAoAcordar;

  void abrir() override {
    ++aberturas;
    conversa->chatHistorico();
    if (falharAbrir) throw std::runtime_error("sem thread");
  }
  void acordar(bool tecnico) override {
    despertares.push_back(tecnico);
    historicoAoAcordar.push_back(conversa->chatHistorico().size());
  }
  void fechar() override {
    ++fechamentos;
    conversa->chatHistorico();
  }
};

class ConversaTeste : public ::testing::Test {
 protected:
  // conversa_ is declared last, so janela_, enviados_ and agora_ already exist when it is built;
  // the lambdas reach them later through this.
  ConversaTeste()
      : conversa_(janela_, [this](const std::string& json) { enviados_.push_back(json); },
                  [this] { return agora_; }) {
    janela_.conversa = &conversa_;
  }

  JanelaFalsa janela_;
  std::vector<std::string> enviados_;
  // A fixed instant, so chatHora(agora_) gives the exact time that stored messages must carry.
  std::chrono::system_clock::time_point agora_ = std::chrono::system_clock::from_time_t(1'800'000'000);
  Conversa conversa_;
};

TEST_F(ConversaTeste, MensagemDoTecnicoAbreAJanelaUmaVez) {
  conversa_.chatReceber("  oi\r\n");
  const std::string hora = chatHora(agora_);
  // The text comes back cleaned, labelled as the technician's and flagged false.
  EXPECT_EQ(conversa_.chatHistorico(), (std::vector<chatMsg>{{"Analista de suporte", "oi", hora, false}}));
  EXPECT_EQ(janela_.aberturas, 1);
  EXPECT_TRUE(conversa_.janelaAberta());
  conversa_.chatReceber("tudo bem?");
  EXPECT_EQ(janela_.aberturas, 1);
  EXPECT_EQ(janela_.despertares, (std::vector<bool>{true, true}));
  EXPECT_EQ(janela_.historicoAoAcordar, (std::vector<std::size_t>{1, 2}));  // stored before the wake
  // Receiving sends nothing.
  EXPECT_TRUE(enviados_.empty());
}

TEST_F(ConversaTeste, FecharEReceberReabreComOHistorico) {
  conversa_.chatReceber("primeira");
  conversa_.janelaSaiu();  // the user closed the window
  EXPECT_FALSE(conversa_.janelaAberta());
  // The closed window is opened again, and the earlier message is still in the history.
  conversa_.chatReceber("segunda");
  EXPECT_EQ(janela_.aberturas, 2);
  const auto h = conversa_.chatHistorico();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].Texto, "primeira");
  EXPECT_EQ(h[1].Texto, "segunda");
}

TEST_F(ConversaTeste, EncerrarEsvaziaEFecha) {
  conversa_.chatReceber("oi");
  conversa_.chatEncerrar();
  EXPECT_TRUE(conversa_.chatHistorico().empty());
  EXPECT_EQ(janela_.fechamentos, 1);
  // The window's thread clears the flag when it leaves; the next message opens a fresh window with
  // only itself.
  conversa_.janelaSaiu();
  // After chatEncerrar and janelaSaiu, the next message opens the window again with a history
  // holding only itself.
  conversa_.chatReceber("nova sessão");
  EXPECT_EQ(janela_.aberturas, 2);
  EXPECT_EQ(conversa_.chatHistorico().size(), 1u);
}

TEST_F(ConversaTeste, ClienteEnviaOsQuatroCamposNaOrdem) {
  conversa_.chatReceber("oi");
  conversa_.chatClienteEnvia("  tudo bem \r\n");
  const auto h = conversa_.chatHistorico();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1], (chatMsg{"Cliente", "tudo bem", chatHora(agora_), true}));
  ASSERT_EQ(enviados_.size(), 1u);
  // The JSON is compared as a string, so the key order t, q, text, h must hold exactly.
  EXPECT_EQ(enviados_[0], R"({"t":"chat","q":"Cliente","text":"tudo bem","h":")" + h[1].Hora + R"("})");
  // Sending wakes the window with false and does not open it again.
  EXPECT_EQ(janela_.despertares, (std::vector<bool>{true, false}));
  EXPECT_EQ(janela_.aberturas, 1);
}

TEST_F(ConversaTeste, TextoComAspasEControlesSaiComoJsonValido) {
  conversa_.chatClienteEnvia("diz \"oi\"\n\x01\xFF");
  ASSERT_EQ(enviados_.size(), 1u);
  const auto j = nlohmann::json::parse(enviados_[0]);
  // chatLimpar replaces the invalid byte before encoding; the quotes, the newline and the control
  // byte survive the JSON round trip.
  EXPECT_EQ(j.at("text"), "diz \"oi\"\n\x01\xEF\xBF\xBD");
  EXPECT_EQ(j.size(), 4u);
}

TEST_F(ConversaTeste, MensagensEmBrancoSaoIgnoradas) {
  // Empty, whitespace-only and line-break-only text, including a non-ASCII space, is dropped in
  // both directions, with no open and no wake.
  for (const char* branco : {"", "   ", "\r\n\r", "\t \xC2\xA0"}) {
    conversa_.chatReceber(branco);
    conversa_.chatClienteEnvia(branco);
  }
  EXPECT_TRUE(conversa_.chatHistorico().empty());
  EXPECT_TRUE(enviados_.empty());
  EXPECT_EQ(janela_.aberturas, 0);
  EXPECT_TRUE(janela_.despertares.empty());
}

TEST_F(ConversaTeste, FalhaAoAbrirDeixaTentarDeNovo) {
  janela_.falharAbrir = true;
  // An exception from abrir reaches the caller and leaves the window marked closed, so the next
  // message calls abrir again.
  EXPECT_THROW(conversa_.chatReceber("oi"), std::runtime_error);
  EXPECT_FALSE(conversa_.janelaAberta());
  janela_.falharAbrir = false;
  conversa_.chatReceber("de novo");
  EXPECT_EQ(janela_.aberturas, 2);
  EXPECT_TRUE(conversa_.janelaAberta());
}

TEST(Conversa, FalhaDoEnvioNaoChegaAoUsuario) {
  struct : JanelaChat {
    void abrir() override {}
    void acordar(bool) override {}
    void fechar() override {}
  } janela;
  // No clock is passed here. The send callback throws, yet chatClienteEnvia does not throw, and
  // the message is still kept.
  Conversa c(janela, [](const std::string&) { throw std::runtime_error("canal fechado"); });
  EXPECT_NO_THROW(c.chatClienteEnvia("oi"));
  EXPECT_EQ(c.chatHistorico().size(), 1u);
}

}  // namespace
}  // namespace quorva
