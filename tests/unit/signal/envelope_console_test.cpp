// The console stand-in of the tests must follow the wire format on its own; these checks tie it to
// values computed by independent tools (Python hashlib, zlib and cryptography).
#include "support/envelope_console.h"

#include <gtest/gtest.h>

#include "signal/envelope.h"

namespace quorva::teste {
namespace {

ChaveConsole chaveSequencial() {
  ChaveConsole k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(i);
  return k;
}

TEST(EnvelopeConsole, TopicoDoComputador) {
  EXPECT_EQ(topicoConsole("PC-7F3A9C21"), "radiruzizo/v1/qrv6ba3c61fef75fca8fe9cbf23fae3bc/s");
  EXPECT_EQ(topicoConsole("0123456789abcdef"), "radiruzizo/v1/qrv4fa1ad9903fc6fbad0ce67a9533a43/s");
}

TEST(EnvelopeConsole, AbreUmEnvelopeFeitoPorOutraImplementacao) {
  // nonce a0..ab, key 00..1f, DEFLATE level 9 of the JSON below.
  const std::string selado =
      "oKGio6SlpqeoqaqrTU5WfPeZyPApLqqB1SuK9bpjXGJZN46OUBoGLSd8Zcn8XxFNnRZkDuosNEgJ2vezRlPn5WOAIFFwaR6W1bzOtMa2Ty7q9zdrpr"
      "ENjeXP28WqJCelHQPI/cBeH8+B+g==";
  EXPECT_EQ(abrirConsole(chaveSequencial(), selado),
            R"({"t":"offer","from":"v","sid":"s-1","ts":1765880000000,"sdp":"v=0","name":"Ana","pw":"segredo"})");
  ChaveConsole outra = chaveSequencial();
  outra[0] ^= 1;
  EXPECT_EQ(abrirConsole(outra, selado), std::nullopt);
}

TEST(EnvelopeConsole, SelaComNonceNovoEAbre) {
  const nlohmann::ordered_json msg = {{"t", "answer"}, {"from", "a"}, {"sid", "x"}, {"ts", 1}};
  const std::string a = selarConsole(chaveSequencial(), msg);
  const std::string b = selarConsole(chaveSequencial(), msg);
  EXPECT_NE(a, b);
  EXPECT_EQ(abrirConsole(chaveSequencial(), a), R"({"t":"answer","from":"a","sid":"x","ts":1})");
  EXPECT_EQ(abrirConsole(chaveSequencial(), b), R"({"t":"answer","from":"a","sid":"x","ts":1})");
}

// The agent's envelope and the console stand-in read each other's messages.
TEST(EnvelopeConsole, ConversaComOEnvelopeDoAgente) {
  const ChaveConsole k = chaveSequencial();
  ChaveComputador c{};
  std::copy(k.begin(), k.end(), c.begin());
  EXPECT_EQ(topicoConsole("PC-7F3A9C21"), topicoMqtt(topicFor("PC-7F3A9C21")));

  const Msg resposta{"answer", "a", "s1", 5, "v=0\r\na=x", "", ""};
  const auto selada = seal(c, resposta);
  ASSERT_TRUE(selada.ok()) << selada;
  EXPECT_EQ(abrirConsole(k, *selada), R"({"t":"answer","from":"a","sid":"s1","ts":5,"sdp":"v=0\r\na=x"})");

  const auto oferta = open(c, selarConsole(k, {{"t", "offer"}, {"from", "v"}, {"sid", "s2"}, {"ts", 6},
                                               {"sdp", "v=0"}, {"name", "Ana"}, {"pw", "x"}}));
  ASSERT_TRUE(oferta.ok()) << oferta;
  EXPECT_EQ(*oferta, (Msg{"offer", "v", "s2", 6, "v=0", "Ana", "x"}));
}

}  // namespace
}  // namespace quorva::teste
