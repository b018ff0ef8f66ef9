/*
 * Tests the signalling envelope. topicFor turns a computer name into a hashed topic id, and
 * topicoMqtt wraps it in a topic path. jsonMsg writes a Msg as compact JSON in a fixed member
 * order. seal deflates that JSON, encrypts it with GCM under a fresh nonce and base64-encodes the
 * result; open reverses each step and reports a failure text. The teste helpers build and read
 * envelopes without the agent's code, so the checks bind the wire format and not the code to
 * itself. Failure cases follow the stages in order: base64, length, authentication, inflate with a
 * size cap, then JSON.
 */
#include "signal/envelope.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "support/memoria/medidor_alocacao.h"
#include "support/selagem_manual.h"

namespace quorva {
namespace {

using teste::abrirManual;
using teste::deflateBruto;
using teste::envelopeManual;
using teste::inflateBruto;

// Each byte is 0xA0 plus its index, so the key is the same on every run and a one-bit change gives
// a distinct key.
const ChaveComputador kChave = [] {
  ChaveComputador k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(0xA0 + i);
  return k;
}();

// A fixed nonce makes hand-built envelopes deterministic; seal picks its own nonce each time.
const std::vector<unsigned char> kNonce = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::span<const unsigned char> bytes(const std::string& s) { return bytesDe(s); }

// An envelope around an arbitrary JSON text, made without the agent's sealing code.
std::string selarJson(const std::string& json, int nivel = 9) {
  // The default level 9 matches the level seal uses, as FormaLidaPorOutraImplementacao checks.
  return envelopeManual(kChave, kNonce, deflateBruto(bytes(json), nivel));
}

// Raw DEFLATE of `prefixo` followed by `repeticoes` copies of `byte`, fed in blocks so the test never
// holds the inflated form.
std::vector<unsigned char> bomba(const std::string& prefixo, char byte, std::size_t repeticoes) {
  z_stream zs{};
  // A negative window size (-15) asks zlib for raw DEFLATE with no header or checksum, the same
  // form the envelope body has.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // Calls deflateEnd on every return, including after a failed EXPECT.
  std::unique_ptr<z_stream, decltype(&deflateEnd)> guarda(&zs, &deflateEnd);
  std::vector<unsigned char> saida;
  unsigned char buf[65536];
  const std::string bloco(65536, byte);
  // Reruns deflate while it fills the whole buffer, because a full buffer may mean more output is
  // pending; a partly filled one means the input is consumed.
  auto alimentar = [&](const char* p, std::size_t n, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      deflate(&zs, flush);
      saida.insert(saida.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (zs.avail_out == 0);
  };
  alimentar(prefixo.data(), prefixo.size(), Z_NO_FLUSH);
  // The last block is cut to what remains, e.g. 100000 repetitions give 65536 then 34464 bytes.
  for (std::size_t feito = 0; feito < repeticoes; feito += bloco.size()) {
    alimentar(bloco.data(), std::min(bloco.size(), repeticoes - feito), Z_NO_FLUSH);
  }
  // Z_FINISH with no new input flushes the pending output and closes the stream.
  alimentar(nullptr, 0, Z_FINISH);
  return saida;
}

Msg oferta() {
  // The non-ASCII name and the password with quotes exercise UTF-8 and escaping in every test that
  // uses this message.
  return Msg{"offer", "v", "sid-7f3a", 1765880000123, "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\n", "Técnico João",
             "s3nh@\"forte\""};
}

// ---- topic ----

TEST(Topico, VetorConhecido) {
  // Expected digests from coreutils:
  //   printf 'quorva-topic:%s' 0123456789abcdef | sha256sum
  //     4fa1ad9903fc6fbad0ce67a9533a434bac579fbe1659a17b6cd298adddbc4998
  //   printf 'quorva-topic:%s' 'PC-Recepção' | sha256sum   (UTF-8 terminal)
  //     65839e4f7dcc15cad9f7962e1d924e28e88b3669c802e011b8df7cdeeecf1375
  EXPECT_EQ(topicFor("0123456789abcdef"), "qrv4fa1ad9903fc6fbad0ce67a9533a43");
  // The digest is taken over the UTF-8 bytes of the name.
  EXPECT_EQ(topicFor("PC-Recepção"), "qrv65839e4f7dcc15cad9f7962e1d924e");
  // The id is "qrv" plus the first 30 hex digits of the digest, so 33 characters.
  EXPECT_EQ(topicFor("0123456789abcdef").size(), 33u);
  EXPECT_EQ(topicFor("0123456789abcdef"), topicFor(std::string("0123456789abcdef")));
  EXPECT_NE(topicFor("0123456789abcdef"), topicFor("0123456789abcdee"));
  EXPECT_EQ(topicoMqtt("qrv4fa1ad9903fc6fbad0ce67a9533a43"), "radiruzizo/v1/qrv4fa1ad9903fc6fbad0ce67a9533a43/s");
}

// ---- JSON form ----

struct CasoJson {
  Msg m;
  std::string json;
};
// Lets gtest print the expected JSON when a case fails.
std::ostream& operator<<(std::ostream& os, const CasoJson& c) { return os << c.json; }

class JsonMsg : public ::testing::TestWithParam<CasoJson> {};

TEST_P(JsonMsg, FormaCompactaNaOrdemFixa) { EXPECT_EQ(jsonMsg(GetParam().m), GetParam().json); }

// The cases show that t, from and ts are always written, while sid, sdp, name and pw are left out
// when empty; Msg{} gives only the first three.
INSTANTIATE_TEST_SUITE_P(
    Casos, JsonMsg,
    ::testing::Values(
        CasoJson{Msg{"answer", "a", "s1", 1700000000000, "v=0\r\na=x\r\n", "", ""},
                 R"({"t":"answer","from":"a","sid":"s1","ts":1700000000000,"sdp":"v=0\r\na=x\r\n"})"},
        CasoJson{Msg{"denied", "a", "abc", 5, "", "", ""}, R"({"t":"denied","from":"a","sid":"abc","ts":5})"},
        CasoJson{Msg{}, R"({"t":"","from":"","ts":0})"},
        CasoJson{Msg{"offer", "v", "", -1, "", "Técnico", "a\"b\\c"},
                 R"({"t":"offer","from":"v","ts":-1,"name":"Técnico","pw":"a\"b\\c"})"},
        CasoJson{oferta(),
                 R"({"t":"offer","from":"v","sid":"sid-7f3a","ts":1765880000123,"sdp":"v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\n","name":"Técnico João","pw":"s3nh@\"forte\""})"}));

TEST(JsonMsg, TextoUtf8InvalidoViraCaractereDeSubstituicao) {
  // The lone 0xff byte becomes U+FFFD, whose UTF-8 bytes are EF BF BD, rather than making the
  // output invalid.
  EXPECT_EQ(jsonMsg(Msg{"offer", "v", "", 0, "", "a\xff", ""}), "{\"t\":\"offer\",\"from\":\"v\",\"ts\":0,\"name\":\"a\xEF\xBF\xBD\"}");
}

TEST(MsgImpressao, MostraCamposEEscondeSenha) {
  // A non-empty password shows only its length, e.g. "segredo" is 7 bytes; an empty one is shown
  // as "".
  EXPECT_EQ(::testing::PrintToString(Msg{"offer", "v", "s", 9, "v=0", "n", "segredo"}),
            "Msg{t=\"offer\" from=\"v\" sid=\"s\" ts=9 sdp=\"v=0\" name=\"n\" pw=(7 bytes)}");
  EXPECT_EQ(::testing::PrintToString(Msg{}), "Msg{t=\"\" from=\"\" sid=\"\" ts=0 sdp=\"\" name=\"\" pw=\"\"}");
}

// ---- sealing ----

class Selagem : public ::testing::TestWithParam<Msg> {};

TEST_P(Selagem, NonceNovoACadaVezEAmbosAbrem) {
  const Msg& m = GetParam();
  auto a = seal(kChave, m);
  auto b = seal(kChave, m);
  ASSERT_TRUE(a.ok()) << a;
  ASSERT_TRUE(b.ok()) << b;
  // Two seals of the same message differ because each gets a new nonce, yet both open back to it.
  EXPECT_NE(*a, *b);
  for (const auto* selado : {&*a, &*b}) {
    auto aberto = open(kChave, *selado);
    ASSERT_TRUE(aberto.ok()) << aberto;
    EXPECT_EQ(*aberto, m);
  }
}

TEST_P(Selagem, FormaLidaPorOutraImplementacao) {
  const Msg& m = GetParam();
  auto selado = seal(kChave, m);
  ASSERT_TRUE(selado.ok()) << selado;
  // Standard base64 with padding, decodable by OpenSSL; then GCM and raw DEFLATE by hand.
  EXPECT_EQ(selado->size() % 4, 0u);
  auto corpo = abrirManual(kChave, *selado);
  ASSERT_TRUE(corpo.has_value());
  auto json = inflateBruto(*corpo);
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json, jsonMsg(m));
  // Level 9 output of this zlib: the body is exactly what a level-9 raw deflate gives.
  EXPECT_EQ(*corpo, deflateBruto(bytes(*json), 9));
}

// Appends candidate lines until at least 20000 bytes, so the sealed body spans a larger compressed
// stream.
std::string sdpGrande() {
  std::string s = "v=0\r\n";
  for (int i = 0; s.size() < 20000; ++i) s += "a=candidate:" + std::to_string(i) + " 1 udp 2122260223 10.0.0." +
                                               std::to_string(i % 250) + " 5" + std::to_string(i) + " typ host\r\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(Mensagens, Selagem,
                         ::testing::Values(oferta(), Msg{"answer", "a", "sid-7f3a", 1, sdpGrande(), "", ""},
                                           Msg{"denied", "a", "x", -5, "", "", ""}, Msg{}));

TEST(Selagem, ChaveErradaNaoAbre) {
  auto selado = seal(kChave, oferta());
  ASSERT_TRUE(selado.ok()) << selado;
  ChaveComputador outra = kChave;
  outra[31] ^= 1;
  // Flipping one bit of the last key byte must end at authentication, before any inflate or JSON
  // step.
  EXPECT_EQ(open(outra, *selado).falha().texto, "falha de autenticação");
}

TEST(Selagem, RespostaTemTsESemNomeNemSenha) {
  const Msg resposta{"answer", "a", "s9", 0, "v=0\r\n", "", ""};
  auto selado = seal(kChave, resposta);
  ASSERT_TRUE(selado.ok()) << selado;
  auto json = inflateBruto(*abrirManual(kChave, *selado));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json, R"({"t":"answer","from":"a","sid":"s9","ts":0,"sdp":"v=0\r\n"})");
}

// Four threads each seal and open 100 messages with distinct ts (t * 1000 + i), counting
// mismatches atomically.
TEST(Selagem, UsoSimultaneoEmVariasThreads) {
  std::vector<std::jthread> threads;
  std::atomic<int> erros{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        Msg m = oferta();
        m.TS = t * 1000 + i;
        auto selado = seal(kChave, m);
        // A failed seal is carried on as a failed Resultado<Msg>, so it counts as an error.
        auto aberto = selado.ok() ? open(kChave, *selado) : Resultado<Msg>(selado.falha());
        if (!aberto.ok() || !(*aberto == m)) ++erros;
      }
    });
  }
  // Clearing the jthreads joins them all before erros is read.
  threads.clear();
  EXPECT_EQ(erros.load(), 0);
}

// ---- opening texts made by hand ----

TEST(Abertura, LeEnvelopeFeitoAMao) {
  // Member order, unknown members and nested values are ignored; levels 0 through 9 must all
  // inflate.
  const std::string json =
      R"({"pw":"p","extra":{"a":[1,{"b":null}],"c":"d"},"sdp":"v=0","ts":123,"name":"n","sid":"x","from":"v","t":"offer"})";
  for (int nivel : {0, 1, 6, 9}) {
    auto m = open(kChave, selarJson(json, nivel));
    ASSERT_TRUE(m.ok()) << "nível " << nivel << ": " << m;
    EXPECT_EQ(*m, (Msg{"offer", "v", "x", 123, "v=0", "n", "p"})) << "nível " << nivel;
  }
}

struct CasoAceito {
  std::string json;
  Msg esperado;
};
std::ostream& operator<<(std::ostream& os, const CasoAceito& c) { return os << c.json; }

class JsonAceito : public ::testing::TestWithParam<CasoAceito> {};

TEST_P(JsonAceito, Abre) {
  auto m = open(kChave, selarJson(GetParam().json));
  ASSERT_TRUE(m.ok()) << GetParam().json << ": " << m;
  EXPECT_EQ(*m, GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, JsonAceito,
    ::testing::Values(CasoAceito{"{}", Msg{}},
                      CasoAceito{R"( {"t":"offer"} )", Msg{"offer", "", "", 0, "", "", ""}},
                      CasoAceito{R"({"t":null,"sid":null,"ts":null,"x":[[[]]]})", Msg{}},
                      CasoAceito{R"({"t":"a","t":"b"})", Msg{"b", "", "", 0, "", "", ""}},
                      CasoAceito{R"({"T":"offer","From":"v","TS":"texto"})", Msg{}},
                      CasoAceito{R"({"ts":-9223372036854775808})", Msg{"", "", "", INT64_MIN, "", "", ""}},
                      CasoAceito{R"({"ts":9223372036854775807})", Msg{"", "", "", INT64_MAX, "", "", ""}},
                      CasoAceito{R"({"name":"Jo\u00e3o \ud83d\ude00"})",
                                 Msg{"", "", "", 0, "", "João \xF0\x9F\x98\x80", ""}}));

struct CasoFalha {
  std::string nome;
  std::string selado;
  std::string erro;
};
std::ostream& operator<<(std::ostream& os, const CasoFalha& c) { return os << c.nome << " -> " << c.erro; }

class FalhaAoAbrir : public ::testing::TestWithParam<CasoFalha> {};

TEST_P(FalhaAoAbrir, TextoDoErro) {
  auto m = open(kChave, GetParam().selado);
  ASSERT_FALSE(m.ok()) << *m;
  EXPECT_EQ(m.falha().texto, GetParam().erro);
}

std::string base64Zeros(std::size_t n) { return base64Padrao(std::vector<unsigned char>(n, 0)); }

std::string comRestoAposFim() {
  // The bytes after the end of the DEFLATE stream are authenticated but never inflated.
  auto corpo = deflateBruto(bytes(R"({"t":"offer"})"));
  corpo.insert(corpo.end(), {'l', 'i', 'x', 'o'});
  return envelopeManual(kChave, kNonce, corpo);
}

std::string deflateTruncado() {
  auto corpo = deflateBruto(bytes(jsonMsg(oferta())));
  // Halving the body ends the stream before its final block, so inflate reports it incomplete.
  corpo.resize(corpo.size() / 2);
  return envelopeManual(kChave, kNonce, corpo);
}

// The base64 error names the start of the bad 4-character group: "QUJDQQ" fails at byte 4. 27 zero
// bytes are "curta" while 28 reach authentication. The syntax positions are one past the last byte
// read, e.g. {"t":"offer" has 12 bytes and fails at column 13.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaAoAbrir,
    ::testing::Values(
        CasoFalha{"Base64Invalido", "@@@@", "base64 inválido no byte 0"},
        CasoFalha{"Base64SemPreenchimento", "QUJD" "QQ", "base64 inválido no byte 4"},
        CasoFalha{"Vazio", "", "curta"},
        CasoFalha{"VinteESeteBytes", base64Zeros(27), "curta"},
        CasoFalha{"VinteEOitoBytesTagErrada", base64Zeros(28), "falha de autenticação"},
        CasoFalha{"CorpoVazioAutenticado", envelopeManual(kChave, kNonce, {}), "inflate: fluxo DEFLATE incompleto"},
        CasoFalha{"DeflateTruncado", deflateTruncado(), "inflate: fluxo DEFLATE incompleto"},
        CasoFalha{"DeflateInvalido", envelopeManual(kChave, kNonce, std::vector<unsigned char>{0xff, 0xff}),
                  "inflate: invalid block type"},
        CasoFalha{"Lista", selarJson("[]"), "json: a mensagem não é um objeto"},
        CasoFalha{"Texto", selarJson(R"("offer")"), "json: a mensagem não é um objeto"},
        CasoFalha{"Nulo", selarJson("null"), "json: a mensagem não é um objeto"},
        CasoFalha{"Numero", selarJson("42"), "json: a mensagem não é um objeto"},
        CasoFalha{"TsTexto", selarJson(R"({"ts":"1"})"), "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TsFracao", selarJson(R"({"ts":1.5})"), "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TsExpoente", selarJson(R"({"ts":1e3})"), "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TsAlemDe64Bits", selarJson(R"({"ts":9223372036854775808})"),
                  "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TsBooleano", selarJson(R"({"ts":true})"), "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TsObjeto", selarJson(R"({"ts":{}})"), "json: \"ts\" deve ser um inteiro de 64 bits"},
        CasoFalha{"TipoNumero", selarJson(R"({"t":5})"), "json: os membros de texto devem ser textos"},
        CasoFalha{"SdpObjeto", selarJson(R"({"sdp":{"a":1}})"), "json: os membros de texto devem ser textos"},
        CasoFalha{"SenhaLista", selarJson(R"({"pw":["x"]})"), "json: os membros de texto devem ser textos"},
        CasoFalha{"DeBooleano", selarJson(R"({"from":false})"), "json: os membros de texto devem ser textos"},
        CasoFalha{"Incompleto", selarJson(R"({"t":"offer")"), "json: erro de sintaxe na linha 1, coluna 13 (byte 13): fim inesperado do documento"},
        CasoFalha{"LixoDepois", selarJson(R"({"t":"offer"} x)"), "json: erro de sintaxe na linha 1, coluna 15 (byte 15): valor desconhecido"},
        CasoFalha{"Utf8Invalido", selarJson("{\"t\":\"\xff\"}"), "json: erro de sintaxe na linha 1, coluna 7 (byte 7): UTF-8 inválido dentro de um texto"}),
    [](const auto& info) { return info.param.nome; });

// The trailing bytes are ignored once the stream's final block ends.
TEST(Abertura, RestoDepoisDoFimDoFluxoNaoELido) {
  auto m = open(kChave, comRestoAposFim());
  ASSERT_TRUE(m.ok()) << m;
  EXPECT_EQ(m->T, "offer");
}

TEST(Abertura, QualquerByteAlteradoFalhaNaAutenticacao) {
  auto selado = seal(kChave, oferta());
  ASSERT_TRUE(selado.ok()) << selado;
  auto env = *decodificarBase64Padrao(*selado);
  for (std::size_t i = 0; i < env.size(); ++i) {
    auto alterado = env;
    // Changing each position in turn, nonce included, must be caught by authentication.
    alterado[i] ^= 0x20;
    auto m = open(kChave, base64Padrao(alterado));
    ASSERT_FALSE(m.ok()) << "byte " << i;
    EXPECT_EQ(m.falha().texto, "falha de autenticação") << "byte " << i;
  }
}

TEST(Abertura, EnvelopeTruncadoFalha) {
  auto selado = seal(kChave, oferta());
  ASSERT_TRUE(selado.ok()) << selado;
  const auto env = *decodificarBase64Padrao(*selado);
  for (std::size_t n = 0; n < env.size(); ++n) {
    auto m = open(kChave, base64Padrao(std::span(env.data(), n)));
    ASSERT_FALSE(m.ok()) << n << " bytes";
    // Every prefix of a good envelope fails: below 28 bytes as "curta", from 28 on by
    // authentication.
    EXPECT_EQ(m.falha().texto, n < 28 ? "curta" : "falha de autenticação") << n << " bytes";
  }
  // Cut inside the base64 text itself.
  EXPECT_EQ(open(kChave, selado->substr(0, selado->size() - 1)).falha().texto,
            "base64 inválido no byte " + std::to_string((selado->size() - 1) / 4 * 4));
}

// ---- the inflation limit ----

std::string jsonDeTamanho(std::size_t total) {
  const std::string inicio = R"({"t":"offer","from":"v","ts":1,"sdp":")";
  const std::string fim = R"("})";
  // Fills sdp with 'a' so the whole text is exactly total bytes; total must be at least the two
  // fixed parts.
  return inicio + std::string(total - inicio.size() - fim.size(), 'a') + fim;
}

// The limit is inclusive: kLimiteInflado bytes open, and one more cuts the text at the limit, so
// the JSON error falls at column kLimiteInflado + 1.
TEST(LimiteInflado, ExatamenteUmMiBAbreUmByteAMaisFalha) {
  const std::string exato = jsonDeTamanho(kLimiteInflado);
  auto m = open(kChave, selarJson(exato));
  ASSERT_TRUE(m.ok()) << m;
  EXPECT_EQ(jsonMsg(*m), exato);

  // The final '}' lies past the limit and is never read.
  auto longo = open(kChave, selarJson(jsonDeTamanho(kLimiteInflado + 1)));
  ASSERT_FALSE(longo.ok());
  const std::string fim = std::to_string(kLimiteInflado + 1);
  EXPECT_EQ(longo.falha().texto,
            "json: erro de sintaxe na linha 1, coluna " + fim + " (byte " + fim + "): fim inesperado do documento");
}

struct CasoBomba {
  std::string nome;
  std::string prefixo;
  char byte;
  std::string erro;
};
std::ostream& operator<<(std::ostream& os, const CasoBomba& c) { return os << c.nome; }

class BombaDeflate : public ::testing::TestWithParam<CasoBomba> {};

TEST_P(BombaDeflate, FalhaSemAlocarOTamanhoInflado) {
  constexpr std::size_t kInflado = 64u << 20;
  const auto corpo = bomba(GetParam().prefixo, GetParam().byte, kInflado);
  // Under 80 KiB compressed, yet 64 MiB once inflated.
  ASSERT_LT(corpo.size(), 80u * 1024);  // a small message that would inflate to 64 MiB
  const std::string selado = envelopeManual(kChave, kNonce, corpo);

  std::optional<teste::MedidorAlocacao> medidor;
  // The meter is built only where allocations can be counted; otherwise only the error text is
  // checked.
  if (teste::medidorAlocacaoDisponivel()) medidor.emplace();
  auto m = open(kChave, selado);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.falha().texto, GetParam().erro);
  if (!medidor) return;  // a statically linked sanitizer runtime owns operator new here
  // The JSON library's error path copies the last token (up to the whole cut text) a few times, so
  // the bound is a small multiple of the limit; without the limit it would be 64 MiB and more.
  EXPECT_LE(medidor->maior(), 2 * kLimiteInflado);
  // maior is the largest single allocation and picoEmUso the peak held at once, both tied to the
  // limit rather than to the 64 MiB.
  EXPECT_LE(medidor->picoEmUso(), 12 * kLimiteInflado);
}

// For Zeros the first inflated byte is a NUL, so JSON fails at column 1; for TextoSemFim the open
// sdp string is cut at the limit, so it fails at column kLimiteInflado + 1.
INSTANTIATE_TEST_SUITE_P(
    Casos, BombaDeflate,
    ::testing::Values(CasoBomba{"Zeros", "", '\0', "json: erro de sintaxe na linha 1, coluna 1 (byte 1): fim inesperado do documento"},
                      CasoBomba{"TextoSemFim", R"({"t":"offer","sdp":")", 'a',
                                "json: erro de sintaxe na linha 1, coluna " + std::to_string(kLimiteInflado + 1) +
                                    " (byte " + std::to_string(kLimiteInflado + 1) + "): texto sem aspas de fechamento"}),
    [](const auto& info) { return info.param.nome; });

}  // namespace
}  // namespace quorva
