// Announcing the user's clipboard: files and text, the memories that keep it from repeating, the
// watcher, clipf and cbget.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clipboard/anuncio_area.h"
#include "clipboard/pedidos_clip.h"
#include "support/captura_log.h"
#include "unit/clipboard/ambiente_teste.h"

namespace quorva {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class AnuncioArea : public ::testing::Test {
 protected:
  AnuncioArea() {
    std::filesystem::create_directories(t.fora("pasta/sub"));
    teste::escreverArquivo(t.fora("a.txt"), "abc");
    teste::escreverArquivo(t.fora("pasta/um"), "12");
    teste::escreverArquivo(t.fora("pasta/sub/dois"), "345");
  }
  std::string fora(const char* p) { return t.fora(p).string(); }

  teste::AmbienteTesteArea t;
  teste::CapturaLog log;
};

TEST_F(AnuncioArea, ArquivosCopiadosUmaVezPorJanela) {
  t.estado->copiarArquivos({fora("a.txt")});
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  const json cb{{"t", "cb"}, {"items", json::array({json{{"p", fora("a.txt")}, {"n", "a.txt"}, {"s", 3}}})}};
  EXPECT_EQ(t.enviadas(), std::vector<json>{cb});
  EXPECT_TRUE(log.esperarTexto("área de transferência: 1 item(ns) de arquivo na área do cliente", 0ms));
  EXPECT_TRUE(log.esperarTexto("área de transferência: cliente copiou 1 arquivo(s)", 0ms));

  // The same list within 20 s: silence, even forced, and the text is not considered.
  t.estado->texto = "texto junto";
  t.avancar(19s);
  EXPECT_FALSE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_EQ(cbget(t.a, t.destino, 3), json::parse(R"({"t":"cbget","r":3,"vazio":true})"));
  EXPECT_EQ(t.enviadas().size(), 1u);
  // Once 20 s have passed it goes out again.
  t.avancar(1s);
  EXPECT_EQ(cbget(t.a, t.destino, 4), json::parse(R"({"t":"cbget","r":4})"));
  EXPECT_EQ(t.enviadas(), (std::vector<json>{cb, cb}));
}

TEST_F(AnuncioArea, PastasSoParaPainelQueAsAceita) {
  t.estado->copiarArquivos({fora("pasta")});
  t.estado->texto = "o texto";
  // Every copied item a folder the panel does not take: no cb, the text instead.
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_EQ(t.enviadas(), std::vector<json>{json::parse(R"({"t":"cbt","text":"o texto"})")});
  EXPECT_TRUE(log.esperarTexto("área de transferência: pasta copiada ignorada (pasta): este painel só recebe arquivos", 0ms));

  t.pastas = true;
  t.estado->copiarArquivos({fora("pasta"), fora("a.txt")});
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  const json itens = t.enviadas().back()["items"];
  EXPECT_EQ(itens, json::parse(R"([{"p":")" + fora("pasta") + R"(","n":"pasta","s":5,"d":true},{"p":")" +
                               fora("a.txt") + R"(","n":"a.txt","s":3}])"));
  EXPECT_TRUE(log.esperarTexto("área de transferência: pasta copiada (pasta): 2 arquivo(s)", 0ms));
}

TEST_F(AnuncioArea, CaminhosRecusadosOuAusentesSaoIgnorados) {
  t.estado->copiarArquivos({"/etc/shadow", fora("sumiu.txt"), fora("a.txt")});
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_EQ(t.enviadas().back()["items"].size(), 1u);
  EXPECT_TRUE(log.esperar([](std::string_view l) {
    return l.starts_with("área de transferência: arquivo copiado ignorado (shadow): ");
  }, 0ms));
  EXPECT_TRUE(log.esperar([](std::string_view l) {
    return l.starts_with("área de transferência: arquivo copiado ignorado (sumiu.txt): ") &&
           l.find("No such file or directory") != std::string_view::npos;
  }, 0ms));
}

TEST_F(AnuncioArea, ArquivoDaPassagemCalaTudo) {
  teste::escreverArquivo(t.area() / "posto.txt", "x");
  t.estado->copiarArquivos({fora("a.txt"), (t.area() / "posto.txt").string()});
  t.estado->texto = "t";
  EXPECT_FALSE(enviarAreaTransf(t.a, t.destino, true));
  EXPECT_TRUE(t.enviadas().empty());
}

struct CasoTexto {
  std::string nome;
  std::size_t bytes;
  bool anunciado;
};

class TextoCopiado : public AnuncioArea, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(TextoCopiado, AnunciadoAte1MiB) {
  t.estado->copiarTexto(std::string(GetParam().bytes, 'z'));
  EXPECT_EQ(enviarAreaTransf(t.a, t.destino, true), GetParam().anunciado);
  EXPECT_EQ(t.enviadas().size(), GetParam().anunciado ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, TextoCopiado,
                         ::testing::Values(CasoTexto{"vazio", 0, false}, CasoTexto{"exatamente1MiB", 1048576, true},
                                           CasoTexto{"alemDoLimite", 2000000, false}),
                         [](const auto& info) { return info.param.nome; });

TEST_F(AnuncioArea, TextoRepetidoSoComForca) {
  t.estado->copiarTexto("ação");
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_TRUE(log.esperarTexto("área de transferência: cliente copiou texto (4 caracteres)", 0ms));
  EXPECT_FALSE(enviarAreaTransf(t.a, t.destino, false));
  EXPECT_EQ(cbget(t.a, t.destino, 2), json::parse(R"({"t":"cbget","r":2})"));
  EXPECT_EQ(t.enviadas(), (std::vector<json>(2, json::parse(R"({"t":"cbt","text":"ação"})"))));
  // The text itself never reaches the log.
  for (const auto& l : log.linhas()) EXPECT_EQ(l.find("ação"), std::string::npos) << l;
}

TEST_F(AnuncioArea, FalhaAoLerTextoVaiAoLog) {
  t.estado->erroTexto = falhou("dono calado");
  EXPECT_EQ(cbget(t.a, t.destino, 1), json::parse(R"({"t":"cbget","r":1,"vazio":true})"));
  EXPECT_TRUE(log.esperarTexto("área de transferência (ler texto): dono calado", 0ms));
}

TEST_F(AnuncioArea, ClipfListaEContaIgnorados) {
  t.estado->copiarArquivos({fora("a.txt"), "/etc/shadow", fora("sumiu"), fora("pasta")});
  EXPECT_EQ(clipf(t.a, t.destino, 8),
            json::parse(R"({"t":"clipf","r":8,"ignorados":3,"items":[{"p":")" + fora("a.txt") +
                        R"(","n":"a.txt","s":3}]})"));
  t.pastas = true;
  EXPECT_EQ(clipf(t.a, t.destino, 9)["ignorados"], 2);
  t.estado->erroDiretos = falhou("não foi possível abrir a área de transferência (ocupada)");
  EXPECT_EQ(clipf(t.a, t.destino, 10),
            (json{{"t", "er"}, {"r", 10}, {"e", "não foi possível abrir a área de transferência (ocupada)"}}));
  EXPECT_TRUE(t.enviadas().empty());
}

// Counts the folders opened by whole path: one look at each copied path to tell a folder from a
// file, one more for each folder walked.
struct DiscoContado : teste::DiscoFalso {
  std::atomic<int> aberturas{0};
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string& caminho) override {
    ++aberturas;
    return DiscoFalso::abrirPasta(caminho);
  }
};

// A list holding one folder as many times as a list can hold: the folder is walked once, and every
// entry gets its figures; by clipf and by the announcement alike.
TEST_F(AnuncioArea, PastaRepetidaNaListaEMedidaUmaVez) {
  DiscoContado contado;
  contado.real = &t.disco;
  PoliticaCaminhos politica{contado, t.sistema, t.pasta / "programa", contado.protegidosDoSistema()};
  politica.recarregarPolitica();
  AmbienteArea a{t.tarefa, t.memoria, politica, t.processos, t.a.executavel, t.a.tempos, t.a.esperar};
  t.pastas = true;
  t.estado->copiarArquivos(std::vector<std::string>(kMaximoArquivosLista, fora("pasta")));
  const json item{{"p", fora("pasta")}, {"n", "pasta"}, {"s", 5}, {"d", true}};

  const json resposta = clipf(a, t.destino, 7);
  EXPECT_EQ(resposta["items"], json(std::vector<json>(kMaximoArquivosLista, item)));
  EXPECT_EQ(contado.aberturas, static_cast<int>(kMaximoArquivosLista) + 1);

  contado.aberturas = 0;
  ASSERT_TRUE(enviarAreaTransf(a, t.destino, false));
  EXPECT_EQ(t.enviadas().back()["items"], json(std::vector<json>(kMaximoArquivosLista, item)));
  EXPECT_EQ(contado.aberturas, static_cast<int>(kMaximoArquivosLista) + 1);
}

// Many different folders: measured in list order until the list's budget is spent; the one under
// way keeps what it counted, the later ones count nothing, and the log says so once.
TEST_F(AnuncioArea, PastasDaListaMedidasAteOLimiteDaLista) {
  std::vector<std::string> lista;
  for (int i = 0; i < 30; ++i) {
    const auto p = t.fora("muitas") / std::to_string(100 + i);
    std::filesystem::create_directories(p);
    for (int j = 0; j < 4; ++j) teste::escreverArquivo(p / std::to_string(j), "1234567");
    lista.push_back(p.string());
  }
  t.a.medida.entradasPorLista = 50;
  t.pastas = true;
  t.estado->copiarArquivos(lista);
  std::vector<std::int64_t> esperado(30, 0);
  std::fill_n(esperado.begin(), 12, 28);
  esperado[12] = 14;

  const auto conferir = [&](const json& itens) {
    std::vector<std::int64_t> tamanhos;
    for (const auto& i : itens) tamanhos.push_back(i["s"].get<std::int64_t>());
    EXPECT_EQ(tamanhos, esperado);
  };
  const std::string limite =
      "medida de pastas: limite da lista atingido (50 entradas ou 8000 ms); as pastas seguintes ficam com o que foi "
      "contado";
  conferir(clipf(t.a, t.destino, 7)["items"]);
  EXPECT_TRUE(log.esperarTexto(limite, 0ms, 1));
  ASSERT_TRUE(enviarAreaTransf(t.a, t.destino, false));
  conferir(t.enviadas().back()["items"]);
  EXPECT_TRUE(log.esperarTexto(limite, 0ms, 2));
  EXPECT_TRUE(log.esperarTexto("área de transferência: pasta copiada (112): 2 arquivo(s)", 0ms));
  EXPECT_TRUE(log.esperarTexto("área de transferência: pasta copiada (113): 0 arquivo(s)", 0ms));
}

// Runs the watcher on its own thread and lets the test wait until it has looked at the clipboard
// a given number of times.
class VigiaArea : public AnuncioArea {
 protected:
  VigiaArea() {
    t.a.tempos.periodoVigia = 1ms;
    vigia = std::jthread([this](std::stop_token fim) { vigiaAreaTransf(t.a, t.destino, fim); });
  }
  ~VigiaArea() override { vigia.request_stop(); }

  // Waits until the watcher has handled everything that changed before this call: two more looks.
  void esperarDuasLeituras() {
    const int inicio = t.estado->lerSequencias();
    ASSERT_TRUE(t.estado->esperarSequencias(inicio + 2, 10s));
  }

  std::jthread vigia;
};

TEST_F(VigiaArea, EscritaPropriaNaoEhAnunciada) {
  ASSERT_EQ(clipt(t.a, 1, "do técnico")["ok"], true);
  // Within 1.5 s of the write every change counts as ours, even another text.
  t.avancar(1s);
  t.estado->copiarTexto("logo depois");
  esperarDuasLeituras();
  // Later, the same text is still not new.
  t.avancar(1s);
  t.estado->copiarTexto("do técnico");
  esperarDuasLeituras();
  EXPECT_TRUE(t.enviadas().empty());
  // The user's own copy goes out.
  t.estado->copiarTexto("do usuário");
  ASSERT_TRUE(t.esperarEnviadas(1));
  EXPECT_EQ(t.enviadas()[0], json::parse(R"({"t":"cbt","text":"do usuário"})"));
}

}  // namespace
}  // namespace quorva
