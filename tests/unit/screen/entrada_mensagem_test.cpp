#include "screen/entrada_mensagem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include "screen/entrada_tarefa.h"
#include "support/captura_log.h"
#include "support/injetor_gravador.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

constexpr char kLinhaPerdido[] = "fila de entrada cheia: evento de teclado/botão perdido";

struct Mensagem {
  const char* nome;
  bool texto;
  std::string bytes;
  std::optional<InputEvent> esperado;
  friend void PrintTo(const Mensagem& m, std::ostream* os) { *os << m.nome; }
};

std::string repetir(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class MensagemDeTela : public ::testing::TestWithParam<Mensagem> {};

TEST_P(MensagemDeTela, FilaRecebeOEventoOuNada) {
  const Mensagem& m = GetParam();
  FilaEntrada fila(kCapacidadeFilaEntrada);
  onMessage(fila, m.texto, m.bytes);
  ASSERT_EQ(fila.tamanho(), m.esperado ? 1u : 0u);
  if (m.esperado) {
    std::stop_source parada;
    EXPECT_EQ(fila.retirar(parada.get_token()), m.esperado);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, MensagemDeTela,
    ::testing::Values(
        Mensagem{"movimento", true, R"({"t":"m","x":0.25,"y":1})", InputEvent{.T = "m", .X = 0.25, .Y = 1}},
        Mensagem{"teclaCompleta", true, R"({"t":"kd","k":"é","b":0,"c":69,"name":"x","extra":[1]})",
                 InputEvent{.T = "kd", .Key = "é", .Code = 69}},
        Mensagem{"todosOsCampos", true, R"({"t":"blk","x":1,"y":2,"b":3,"dy":-1.5,"k":"a","c":-7,"on":true})",
                 InputEvent{"blk", 1, 2, 3, -1.5, "a", -7, true}},
        Mensagem{"nulosFicamVazios", true, R"({"t":"w","dy":null,"k":null,"name":null})", InputEvent{.T = "w"}},
        Mensagem{"tipoDesconhecidoVaiParaAFila", true, R"({"t":"zz"})", InputEvent{.T = "zz"}},
        Mensagem{"binarioEhDoEnvioDeArquivos", false, R"({"t":"m"})", std::nullopt},
        Mensagem{"inicioDeArquivo", true, R"({"t":"fb","name":"a.txt"})", std::nullopt},
        Mensagem{"fimDeArquivo", true, R"({"t":"fe"})", std::nullopt},
        Mensagem{"naoEhJson", true, "m 0.5 0.5", std::nullopt},
        Mensagem{"naoEhObjeto", true, R"(["t","m"])", std::nullopt},
        Mensagem{"numeroGrandeDemais", true, R"({"t":"m","x":1e400})", std::nullopt},
        Mensagem{"tipoNaoTexto", true, R"({"t":5})", std::nullopt},
        Mensagem{"nomeNaoTexto", true, R"({"t":"m","name":1})", std::nullopt},
        Mensagem{"botaoFracionario", true, R"({"t":"d","b":1.5})", std::nullopt},
        Mensagem{"codigoAlemDe64Bits", true, R"({"t":"kd","c":9223372036854775808})", std::nullopt},
        Mensagem{"xTexto", true, R"({"t":"m","x":"0.5"})", std::nullopt},
        Mensagem{"onNumero", true, R"({"t":"blk","on":1})", std::nullopt},
        // Valid events, but with more structure than any event has: dropped before parsing.
        Mensagem{"aninhadoDemais", true, R"({"t":"m","x":0.5,"extra":[[[[1]]]]})", std::nullopt},
        Mensagem{"aninhadoNoLimite", true, R"({"t":"m","x":0.5,"extra":[[["[[[[\"",1]]]})",
                 InputEvent{.T = "m", .X = 0.5}},
        Mensagem{"listaLongaDemais", true, R"({"t":"m","extra":[0)" + repetir(",0", 64) + "]}", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// Records what the upload route receives.
struct RotaGravadora final : RotaEnvioTela {
  std::vector<std::string> passos;
  void inicio(const std::string& nome) override { passos.push_back("fb " + nome); }
  void dados(std::span<const std::uint8_t> b) override { passos.push_back("dados " + std::string(b.begin(), b.end())); }
  void fim() override { passos.push_back("fe"); }
};

TEST(RotaEnvioTela, ArquivoVaiParaARotaEmOrdemENadaParaAFila) {
  FilaEntrada fila(kCapacidadeFilaEntrada);
  RotaGravadora rota;
  onMessage(fila, true, R"({"t":"fb","name":"..\\x.exe"})", &rota);
  onMessage(fila, false, "abc", &rota);
  onMessage(fila, false, R"({"t":"fe"})", &rota);  // binary: data, whatever it looks like
  onMessage(fila, true, R"({"t":"fb","name":5})", &rota);  // a name that is not a text: ignored
  onMessage(fila, true, R"({"t":"m","x":0,"y":0})", &rota);
  onMessage(fila, true, R"({"t":"fe"})", &rota);
  EXPECT_EQ(rota.passos, (std::vector<std::string>{"fb ..\\x.exe", "dados abc", R"(dados {"t":"fe"})", "fe"}));
  EXPECT_EQ(fila.tamanho(), 1u);
}

// The input task held on its first event, with filaEntrada in front of it.
class FilaCheia : public ::testing::Test {
 protected:
  FilaCheia() {
    falsa.mesa.fabricaInjetor = teste::fabricaGravadora(g);
    g->reter();
    onMessage(fila, true, R"({"t":"m","x":0,"y":0})");
    EXPECT_TRUE(g->esperarRetido());
  }
  ~FilaCheia() override { g->soltar(); }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  std::shared_ptr<teste::Gravacao> g = std::make_shared<teste::Gravacao>();
  EstadoTela tela;
  FilaEntrada fila{kCapacidadeFilaEntrada};
  TarefaEntrada tarefa{falsa.mesa, fila, tela};
};

TEST_F(FilaCheia, MovimentosAlemDa256SaoPerdidosEmSilencioETeclaEsperaAte500ms) {
  teste::CapturaLog log;
  for (int i = 0; i < 300; ++i) onMessage(fila, true, R"({"t":"m","x":0.5,"y":0.5})");
  EXPECT_EQ(fila.tamanho(), 256u);
  EXPECT_TRUE(log.linhas().empty());

  const auto inicio = std::chrono::steady_clock::now();
  onMessage(fila, true, R"({"t":"kd","k":"a"})");
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 500ms);
  EXPECT_TRUE(log.esperarTexto(kLinhaPerdido, 0ms));
  EXPECT_EQ(fila.tamanho(), 256u);

  // The wheel does not wait either.
  onMessage(fila, true, R"({"t":"w","dy":1})");
  EXPECT_EQ(fila.tamanho(), 256u);
  EXPECT_EQ(log.textos().size(), 1u);

  g->soltar();
  const auto feitas = g->esperar(257);
  ASSERT_EQ(feitas.size(), 257u);
  EXPECT_TRUE(std::all_of(feitas.begin(), feitas.end(),
                          [](const teste::Injecao& i) { return std::holds_alternative<EntradaMouse>(i); }));
}

TEST(TarefaEntrada, SemInjetorOEventoSePerdeEOProximoTentaDeNovo) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  auto g = std::make_shared<teste::Gravacao>();
  int pedidos = 0;
  falsa.mesa.fabricaInjetor = [&]() -> std::unique_ptr<Injetor> {
    if (++pedidos == 1) return nullptr;
    return std::make_unique<teste::InjetorGravador>(g);
  };
  EstadoTela tela;
  FilaEntrada fila{kCapacidadeFilaEntrada};
  TarefaEntrada tarefa{falsa.mesa, fila, tela};
  onMessage(fila, true, R"({"t":"kd","c":65,"b":1})");
  onMessage(fila, true, R"({"t":"ku","c":65,"b":1})");
  onMessage(fila, true, R"({"t":"kd","c":66,"b":1})");
  const auto feitas = g->esperar(2);
  EXPECT_EQ(feitas, (std::vector<teste::Injecao>{EntradaTeclado{65, 0, 2}, EntradaTeclado{66, 0, 0}}));
  EXPECT_EQ(pedidos, 2);
}

// After a run that died while blocking, the Injetor (which undoes that block) is made at once.
TEST(TarefaEntrada, BloqueioDeixadoFazOInjetorSemEsperarEventos) {
  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  std::promise<void> feito;
  falsa.mesa.deixado = true;
  falsa.mesa.fabricaInjetor = [&]() -> std::unique_ptr<Injetor> {
    feito.set_value();
    return nullptr;
  };
  EstadoTela tela;
  FilaEntrada fila{kCapacidadeFilaEntrada};
  TarefaEntrada tarefa{falsa.mesa, fila, tela};
  EXPECT_EQ(feito.get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace quorva
