// Writing the user's clipboard on the technician's behalf: clipt and clipset.
#include <gtest/gtest.h>

#include <string>

#include "clipboard/anuncio_area.h"
#include "clipboard/pedidos_clip.h"
#include "support/captura_log.h"
#include "unit/clipboard/ambiente_teste.h"

namespace quorva {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class EscritaArea : public ::testing::Test {
 protected:
  teste::AmbienteTesteArea t;
  teste::CapturaLog log;
};

struct CasoTexto {
  std::string nome;
  std::string texto;
  json resposta;  // with "r" 7
  bool gravado;
};

class TextoDoPainel : public EscritaArea, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(TextoDoPainel, GravaOuRecusa) {
  const auto& c = GetParam();
  EXPECT_EQ(clipt(t.a, 7, c.texto), c.resposta);
  EXPECT_EQ(t.estado->textoAtual() == c.texto, c.gravado);
  EXPECT_EQ(*t.memoria.ultimoTexto.ler() == c.texto, c.gravado);
  EXPECT_EQ(t.memoria.ultimaEscrita.load(), c.gravado ? t.agoraNs.load() : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tamanhos, TextoDoPainel,
    ::testing::Values(
        CasoTexto{"curto", "olá", json{{"t", "clipt"}, {"r", 7}, {"ok", true}}, true},
        CasoTexto{"exatamente1MiB", std::string(1048576, 'a'), json{{"t", "clipt"}, {"r", 7}, {"ok", true}}, true},
        CasoTexto{"umByteAMais", std::string(1048577, 'a'),
                  json{{"t", "er"}, {"r", 7}, {"e", "texto grande demais"}}, false},
        CasoTexto{"comNul", std::string("a\0b", 3), json{{"t", "er"}, {"r", 7}, {"e", "Invalid argument"}}, false}),
    [](const auto& info) { return info.param.nome; });

TEST_F(EscritaArea, TextoTentaTresVezesComPausasEDepoisFalha) {
  t.estado->falhasGravar = {Falha{"ocupada 1"}, Falha{"ocupada 2"}};
  EXPECT_EQ(clipt(t.a, 1, "x"), json::parse(R"({"t":"clipt","r":1,"ok":true})"));
  EXPECT_EQ(t.pausas, (std::vector<std::chrono::milliseconds>{250ms, 250ms}));
  const auto linhas = log.textos();
  EXPECT_EQ(linhas, (std::vector<std::string>{"área de transferência (texto): tentando de novo (2/3): ocupada 1",
                                              "área de transferência (texto): tentando de novo (3/3): ocupada 2"}));

  t.estado->falhasGravar = {Falha{"a"}, Falha{"b"}, Falha{"c"}, Falha{"d"}};
  EXPECT_EQ(clipt(t.a, 2, "y"), json::parse(R"({"t":"er","r":2,"e":"c"})"));
  EXPECT_EQ(t.estado->gravacoes, 6);
  EXPECT_EQ(log.textos().back(), "área de transferência (texto): c");
  EXPECT_EQ(t.estado->textoAtual(), "x");
  EXPECT_EQ(*t.memoria.ultimoTexto.ler(), "x");
}

TEST_F(EscritaArea, SemMesaOClienteNaoResponde) {
  t.mesa.fabricaArea = nullptr;
  EXPECT_EQ(clipt(t.a, 3, "x"),
            (json{{"t", "er"}, {"r", 3}, {"e", "a área de transferência do cliente não respondeu a tempo"}}));
  // Reading without a desktop is an empty clipboard, not an error.
  EXPECT_EQ(cbget(t.a, t.destino, 4), json::parse(R"({"t":"cbget","r":4,"vazio":true})"));
}

TEST_F(EscritaArea, ArquivosDaPassagemVaoEDepoisNadaEhAnunciado) {
  teste::escreverArquivo(t.area() / "a.txt", "abc");
  teste::escreverArquivo(t.area() / "b.txt", "de");
  const std::vector<std::string> caminhos{(t.area() / "a.txt").string(), (t.area() / "b.txt").string()};
  EXPECT_EQ(clipset(t.a, 5, caminhos), json::parse(R"({"t":"clipset","r":5,"ok":true})"));
  EXPECT_EQ(t.estado->arquivosAtuais(), caminhos);
  EXPECT_EQ(t.memoria.ultimaEscrita.load(), t.agoraNs.load());
  EXPECT_TRUE(log.esperarTexto("área de transferência: 2 arquivo(s) colocados", 0ms));

  // What the technician placed is never announced back, not even as text, forced or not.
  t.avancar(30s);
  EXPECT_FALSE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_EQ(cbget(t.a, t.destino, 6), json::parse(R"({"t":"cbget","r":6,"vazio":true})"));
  EXPECT_TRUE(t.enviadas().empty());
}

TEST_F(EscritaArea, ArquivosForaDaPassagemOuAusentesSaoRecusados) {
  teste::escreverArquivo(t.fora("x.txt"), "x");
  std::filesystem::create_symlink(t.fora("x.txt"), t.area() / "link.txt");
  const std::string prefixo = "não foi possível preparar o Colar no cliente: ";
  struct Caso {
    std::vector<std::string> caminhos;
    std::string erro;
  };
  for (const auto& c : {Caso{{t.fora("x.txt").string()}, "Permission denied"},
                        Caso{{(t.area() / ".." / "fora" / "x.txt").string()}, "Permission denied"},
                        Caso{{(t.area() / "link.txt").string()}, "Permission denied"},
                        Caso{{(t.area() / "falta.txt").string()}, ""}}) {
    const json r = clipset(t.a, 9, c.caminhos);
    ASSERT_EQ(r["t"], "er");
    const std::string e = r["e"];
    if (c.erro.empty()) {
      EXPECT_NE(e.find("No such file or directory"), std::string::npos) << e;
    } else {
      EXPECT_EQ(e, prefixo + c.erro);
    }
    EXPECT_TRUE(log.esperarTexto("área de transferência (arquivos): " + e.substr(prefixo.size()), 0ms)) << e;
  }
  EXPECT_EQ(t.estado->gravacoes, 0);
}

TEST_F(EscritaArea, ArquivosTentamTresVezesCom300ms) {
  teste::escreverArquivo(t.area() / "a.txt", "abc");
  t.estado->falhasGravar = {Falha{"ocupada"}};
  EXPECT_EQ(clipset(t.a, 1, {(t.area() / "a.txt").string()})["ok"], true);
  EXPECT_EQ(t.pausas, (std::vector<std::chrono::milliseconds>{300ms}));
  EXPECT_TRUE(log.esperarTexto("área de transferência (arquivos): tentando de novo (2/3): ocupada", 0ms));
}

}  // namespace
}  // namespace quorva
