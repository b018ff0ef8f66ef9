/*
 * Tests a bounded intake of signalling messages, where VagasMensagens holds eight slots and
 * EntradaMensagens takes one per message before running its handler, dropping the message when
 * none is free. TratadorRetido keeps handlers blocked, so slots stay taken until liberar.
 * aguardarTratamentos then drains every running handler. CapturaLog gathers log texts so the tests
 * can check the drop warnings and the handler failure texts. Calls must come in order: wait for
 * all eight calls before sending the ninth, and release before waiting.
 */
#include "signal/entrada_mensagens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/captura_log.h"
#include "support/signal/tratador_retido.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using teste::CapturaLog;
using teste::TratadorRetido;

// Bounds how long esperarChamadas waits for the held handlers before the test fails.
constexpr auto kPrazo = 5s;

// Keeps only the drop warnings, so other log lines, such as handler failures, do not disturb the
// comparisons.
std::vector<std::string> avisosDeDescarte(CapturaLog& log) {
  std::vector<std::string> r;
  for (auto& t : log.textos())
    if (t.starts_with("mensagens descartadas")) r.push_back(t);
  return r;
}

TEST(VagasMensagens, OitoVagas) {
  VagasMensagens vagas;
  EXPECT_EQ(vagas.total(), 8);
  // Eight takes succeed and the ninth fails; one devolver frees exactly one slot, so only one more
  // take succeeds.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(vagas.tentarTomar()) << i;
  EXPECT_FALSE(vagas.tentarTomar());
  vagas.devolver();
  EXPECT_TRUE(vagas.tentarTomar());
  EXPECT_FALSE(vagas.tentarTomar());
}

TEST(Tratar, NonaMensagemSimultaneaEDescartada) {
  CapturaLog log;
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  TratadorRetido retido;
  const auto t = std::make_shared<const TratadorMensagem>(retido.tratador());

  for (int i = 0; i < 8; ++i) EXPECT_TRUE(entrada.tratar("m" + std::to_string(i), t));
  // With all eight handlers running and held, every slot is taken, so the ninth call is refused
  // for lack of a slot rather than by timing.
  ASSERT_TRUE(retido.esperarChamadas(8, kPrazo));
  EXPECT_FALSE(entrada.tratar("nona", t));
  EXPECT_EQ(entrada.descartadas(), 1u);
  EXPECT_EQ(vagas.livres(), 0);

  // Releasing before waiting lets all eight handlers finish; each returns its slot, giving 8 free.
  retido.liberar();
  entrada.aguardarTratamentos();
  EXPECT_EQ(vagas.livres(), 8);
  EXPECT_TRUE(entrada.tratar("depois", t));
  entrada.aguardarTratamentos();

  const auto r = retido.recebidos();
  // Nine received: the eight first messages plus "depois", with the dropped "nona" never reaching
  // the handler.
  EXPECT_EQ(r.size(), 9u);
  EXPECT_EQ(std::count(r.begin(), r.end(), "nona"), 0);
  EXPECT_EQ(r.back(), "depois");
  EXPECT_EQ(avisosDeDescarte(log),
            std::vector<std::string>{"mensagens descartadas por excesso de carga (1 até agora)"});
}

TEST(Tratar, AvisaNoPrimeiroDescarteEACadaCinquenta) {
  CapturaLog log;
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  TratadorRetido retido;
  const auto t = std::make_shared<const TratadorMensagem>(retido.tratador());
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(entrada.tratar("m", t));
  // Every one of these is refused because the eight held handlers keep all slots.
  for (int i = 0; i < 150; ++i) EXPECT_FALSE(entrada.tratar("x", t));
  EXPECT_EQ(entrada.descartadas(), 150u);
  retido.liberar();
  entrada.aguardarTratamentos();
  // Warnings come at the 1st drop and every fifty after: with 150 drops that gives 1, 51 and 101,
  // and the next would be 151.
  EXPECT_EQ(avisosDeDescarte(log), (std::vector<std::string>{
                                       "mensagens descartadas por excesso de carga (1 até agora)",
                                       "mensagens descartadas por excesso de carga (51 até agora)",
                                       "mensagens descartadas por excesso de carga (101 até agora)",
                                   }));
}

TEST(Tratar, FalhaDoTratadorDevolveAVaga) {
  CapturaLog log;
  VagasMensagens vagas;
  EntradaMensagens entrada(vagas);
  const auto quebra = std::make_shared<const TratadorMensagem>([](const std::string& p) {
    if (p == "std") throw std::runtime_error("quebrou");
    throw 42;
  });
  // Odd i sends "std" and even i sends "outra", four of each; both exception kinds must return the
  // slot.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(entrada.tratar(i % 2 ? "std" : "outra", quebra));
  entrada.aguardarTratamentos();
  EXPECT_EQ(vagas.livres(), 8);
  EXPECT_EQ(entrada.descartadas(), 0u);

  int comMotivo = 0;
  int semMotivo = 0;
  for (const auto& texto : log.textos()) {
    if (texto == "falha ao tratar mensagem: quebrou") ++comMotivo;
    if (texto == "falha ao tratar mensagem") ++semMotivo;
  }
  // A std::exception is logged with its what() text and any other thrown value with the bare text,
  // four times each.
  EXPECT_EQ(comMotivo, 4);
  EXPECT_EQ(semMotivo, 4);
}

}  // namespace
}  // namespace quorva
