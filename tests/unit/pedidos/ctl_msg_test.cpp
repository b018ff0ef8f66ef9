#include "pedidos/ctl_msg.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "support/memoria/medidor_alocacao.h"

namespace quorva {
namespace {

TEST(CtlMsg, LeCamposEIgnoraDesconhecidos) {
  auto m = lerCtlMsg(R"({"t":"setpw","r":7,"cur":"a","nova":"b","x":{"y":[1]},"i":-1,"on":true,)"
                     R"("pts":[[0.5,1]],"paths":["/a"],"off":null})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->T, "setpw");
  EXPECT_EQ(m->R, 7u);
  EXPECT_EQ(m->Cur, "a");
  EXPECT_EQ(m->Nova, "b");
  EXPECT_EQ(m->I, -1);
  EXPECT_TRUE(m->On);
  ASSERT_EQ(m->Pts.size(), 1u);
  EXPECT_EQ(m->Pts[0][0], 0.5);
  EXPECT_EQ(m->Paths, std::vector<std::string>{"/a"});
  EXPECT_EQ(m->Off, 0);
  EXPECT_EQ(lerCtlMsg(R"({"r":4294967295})")->R, 4294967295u);
}

TEST(CtlMsg, RecusaOQueNaoTemAForma) {
  for (const char* ruim : {"", "nada", "[1]", "\"t\"", R"({"t":"q","r":-1})", R"({"r":1.5})", R"({"r":4294967296})",
                           R"({"t":3})", R"({"on":"sim"})", R"({"pts":[[1]]})", R"({"paths":[1]})",
                           R"({"t":"q"} x)"}) {
    EXPECT_FALSE(lerCtlMsg(ruim)) << ruim;
  }
}

std::string repetir(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

constexpr std::size_t k8MiB = 8u << 20;

// Texts of the largest size a control channel rejoins, whose structure a parser would turn into
// hundreds of megabytes; made when the case runs.
struct TextoPesado {
  const char* nome;
  std::string (*fazer)();
  friend void PrintTo(const TextoPesado& t, std::ostream* os) { *os << t.nome; }
};

class TextoPesadoCtl : public ::testing::TestWithParam<TextoPesado> {};

TEST_P(TextoPesadoCtl, RecusadoSemMontarODocumento) {
  const std::string texto = GetParam().fazer();
  ASSERT_GE(texto.size(), k8MiB - 64);
  ASSERT_LE(texto.size(), k8MiB);
  std::optional<teste::MedidorAlocacao> medidor;
  if (teste::medidorAlocacaoDisponivel()) medidor.emplace();
  EXPECT_FALSE(lerCtlMsg(texto));
  if (!medidor) return;  // a statically linked sanitizer runtime owns operator new here
  EXPECT_EQ(medidor->picoEmUso(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TextoPesadoCtl,
    ::testing::Values(
        TextoPesado{"listasAninhadas", [] { return repetir("[", k8MiB / 2) + repetir("]", k8MiB / 2); }},
        TextoPesado{"objetosAninhados",
                    [] {
                      const std::size_t n = (k8MiB - 16) / 6;
                      return R"({"t":"ls","x":)" + repetir(R"({"a":)", n) + repetir("}", n) + "}";
                    }},
        // Valid requests, their long member unknown and so ignored once parsed.
        TextoPesado{"listaLonga", [] { return R"({"t":"ls","r":1,"x":[0)" + repetir(",0", k8MiB / 2 - 16) + "]}"; }},
        TextoPesado{"membrosDemais", [] { return "{" + repetir(R"("a":0,)", k8MiB / 6 - 4) + R"("t":"ls"})"; }},
        TextoPesado{"caminhosDemais",
                    [] {
                      return R"({"t":"clipset","r":1,"paths":[)" + repetir(R"("/a",)", k8MiB / 5 - 16) + R"("/b"]})";
                    }}),
    [](const auto& info) { return std::string(info.param.nome); });

// What real requests carry at their largest is read, and costs little beyond its text.
TEST(CtlMsg, PedidosReaisNoMaximoSaoLidos) {
  std::string pontos = "[0.5,0.25]";
  for (int i = 1; i < 400; ++i) pontos += ",[0.5,0.25]";
  auto dr = lerCtlMsg(R"({"t":"dr","a":"p","i":3,"pts":[)" + pontos + "]}");
  ASSERT_TRUE(dr);
  EXPECT_EQ(dr->Pts.size(), 400u);

  const std::string texto(1048576, 'x');
  auto clipt = lerCtlMsg(R"({"t":"clipt","r":2,"text":")" + texto + "\"}");
  ASSERT_TRUE(clipt);
  EXPECT_EQ(clipt->Text, texto);

  // A list of paths as long as the limits allow.
  const std::size_t n = kLimitesTextoCtl.elementos - 4;
  const std::string pedido = R"({"t":"clipset","r":3,"from":"x","paths":["/a")" + repetir(R"(,"/a")", n - 1) + "]}";
  std::optional<teste::MedidorAlocacao> medidor;
  if (teste::medidorAlocacaoDisponivel()) medidor.emplace();
  auto clipset = lerCtlMsg(pedido);
  ASSERT_TRUE(clipset);
  EXPECT_EQ(clipset->Paths.size(), n);
  // About 1.8 MB for 16,380 paths of 80 KB of text.
  if (medidor) {
    EXPECT_LT(medidor->picoEmUso(), std::size_t{4} << 20);
  }
  EXPECT_FALSE(lerCtlMsg(R"({"t":"clipset","r":3,"from":"x","paths":["/a")" + repetir(R"(,"/a")", n + 4) + "]}"));
}

}  // namespace
}  // namespace quorva
