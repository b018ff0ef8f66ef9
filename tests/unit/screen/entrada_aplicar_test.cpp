#include "screen/entrada_aplicar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "support/injetor_gravador.h"

namespace quorva {
namespace {

using teste::Bloqueio;
using teste::Injecao;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Caso {
  const char* nome;
  InputEvent evento;
  Retangulo capturado;  // streamed area; empty: none known
  Retangulo virtualTela;
  std::vector<Injecao> esperado;
  friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }
};

const Retangulo kMeiaTela{0, 0, 1920, 1080};
const Retangulo kDuasTelas{0, 0, 3840, 1080};

class AplicarEntrada : public ::testing::TestWithParam<Caso> {};

TEST_P(AplicarEntrada, RegistrosDoEvento) {
  const Caso& c = GetParam();
  auto g = std::make_shared<teste::Gravacao>();
  g->telaVirtual = c.virtualTela;
  teste::InjetorGravador injetor(g);
  EstadoTela tela;
  tela.definirRetanguloCapturado(c.capturado);
  applyInput(injetor, c.evento, tela);
  EXPECT_EQ(g->todas(), c.esperado);
}

InputEvent mouse(const char* t, double x, double y, std::int64_t b = 0) { return {.T = t, .X = x, .Y = y, .B = b}; }
InputEvent tecla(const char* t, std::string k, std::int64_t b, std::int64_t c) {
  return {.T = t, .B = b, .Key = std::move(k), .Code = c};
}
EntradaMouse m(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t dados = 0) {
  return {flags, dx, dy, dados};
}
EntradaTeclado k(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) { return {vk, scan, flags}; }

INSTANTIATE_TEST_SUITE_P(
    Tabela, AplicarEntrada,
    ::testing::Values(
        Caso{"moverBordaDireitaTelaVirtualDupla", mouse("m", 1, 0.5), kMeiaTela, kDuasTelas,
             {m(0xC001, 32758, 32767)}},
        Caso{"foraDaFaixaVaiParaAsBordas", mouse("m", 1.5, -0.2), {100, 50, 1380, 770}, {0, 0, 1920, 1080},
             {m(0xC001, 47093, 3036)}},
        Caso{"telaVirtualComOrigemNegativa", mouse("m", 0.25, 0.75), {-1920, 0, 0, 1080}, {-1920, 0, 1920, 1080},
             {m(0xC001, 8189, 49151)}},
        Caso{"semAreaTransmitidaMeioDaPrimaria", mouse("m", 0.5, 0.5), {}, kDuasTelas, {m(0x8001, 32767, 32767)}},
        Caso{"telaVirtualDesconhecidaUsaAPrimaria", mouse("m", 1, 0), kMeiaTela, {}, {m(0x8001, 65535, 0)}},
        Caso{"naNEInfinitoLimitados", mouse("m", kNaN, kInf), {}, {}, {m(0x8001, 0, 65535)}},
        Caso{"enormeLimitado", mouse("m", 1e300, -1e300), {}, {}, {m(0x8001, 65535, 0)}},
        Caso{"areaMuitoForaDaTelaVirtualSatura", mouse("m", 1, 1), {0, 0, 3'000'000'000, 3'000'000'000},
             {0, 0, 1920, 1080}, {m(0xC001, 2147483647, 2147483647)}},
        Caso{"telaVirtualDeUmPixel", mouse("m", 1, 1), kMeiaTela, {5, 5, 6, 6}, {m(0xC001, 0, 0)}},
        Caso{"botaoEsquerdoDesce", mouse("d", 0, 0, 0), {}, {}, {m(0x8003, 0, 0)}},
        Caso{"botaoEsquerdoSobe", mouse("u", 0, 0, 0), {}, {}, {m(0x8005, 0, 0)}},
        Caso{"botaoDoMeio", mouse("d", 0, 0, 1), {}, {}, {m(0x8021, 0, 0)}},
        Caso{"botaoDoMeioSobe", mouse("u", 0, 0, 1), {}, {}, {m(0x8041, 0, 0)}},
        Caso{"botaoDireitoNaTelaVirtual", mouse("d", 1, 0.5, 2), kMeiaTela, kDuasTelas, {m(0xC009, 32758, 32767)}},
        Caso{"botaoDireitoSobe", mouse("u", 0, 0, 2), {}, {}, {m(0x8011, 0, 0)}},
        Caso{"botaoDesconhecidoNada", mouse("d", 0.5, 0.5, 3), {}, {}, {}},
        Caso{"botaoNegativoNada", mouse("u", 0.5, 0.5, -1), {}, {}, {}},
        Caso{"rodaDy0Sobe", InputEvent{.T = "w", .DY = 0}, {}, {}, {m(0x800, 0, 0, 120)}},
        Caso{"rodaDyPositivoDesce", InputEvent{.T = "w", .DY = 0.01}, {}, {}, {m(0x800, 0, 0, -120)}},
        Caso{"rodaDyNegativoSobe", InputEvent{.T = "w", .DY = -3}, {}, {}, {m(0x800, 0, 0, 120)}},
        Caso{"rodaDyNaNSobe", InputEvent{.T = "w", .DY = kNaN}, {}, {}, {m(0x800, 0, 0, 120)}},
        Caso{"unicodeDesce", tecla("kd", "é", 0, 69), {}, {}, {k(0, 0xE9, 0x4)}},
        Caso{"unicodeSobe", tecla("ku", "é", 0, 69), {}, {}, {k(0, 0xE9, 0x6)}},
        Caso{"unicodeUltimoDoPlanoBasico", tecla("kd", "\xEF\xBF\xBD", 0, 0), {}, {}, {k(0, 0xFFFD, 0x4)}},
        Caso{"espacoEhUnicode", tecla("kd", " ", 0, 32), {}, {}, {k(0, 0x20, 0x4)}},
        Caso{"bDiferenteDeZeroForcaOCodigo", tecla("kd", "é", 1, 69), {}, {}, {k(69, 0, 0)}},
        Caso{"vazioSetaEsquerdaEstendida", tecla("kd", "", 0, 37), {}, {}, {k(37, 0, 0x1)}},
        Caso{"deleteSobeEstendida", tecla("ku", "", 0, 46), {}, {}, {k(46, 0, 0x3)}},
        Caso{"numLockEstendida", tecla("kd", "", 0, 144), {}, {}, {k(144, 0, 0x1)}},
        Caso{"divisaoEstendida", tecla("kd", "/", 1, 111), {}, {}, {k(111, 0, 0x1)}},
        Caso{"teclaWindowsEstendida", tecla("kd", "", 0, 91), {}, {}, {k(91, 0, 0x1)}},
        Caso{"shiftNaoEstendida", tecla("kd", "", 0, 16), {}, {}, {k(16, 0, 0)}},
        Caso{"doisCaracteresUsamOCodigo", tecla("kd", "ab", 0, 65), {}, {}, {k(65, 0, 0)}},
        Caso{"foraDoPlanoBasicoUsaOCodigo", tecla("kd", "\xF0\x9F\x98\x80", 0, 0), {}, {}, {k(0, 0, 0)}},
        Caso{"controleUsaOCodigo", tecla("kd", "\x1F", 0, 9), {}, {}, {k(9, 0, 0)}},
        Caso{"utf8InvalidoUsaOCodigo", tecla("kd", "\xFF", 0, 9), {}, {}, {k(9, 0, 0)}},
        Caso{"codigoComOs16BitsBaixos", tecla("kd", "", 0, 0x10041), {}, {}, {k(0x41, 0, 0)}},
        Caso{"codigoNegativo16BitsBaixos", tecla("ku", "", 0, -1), {}, {}, {k(0xFFFF, 0, 0x2)}},
        Caso{"bloquear", InputEvent{.T = "blk", .On = true}, {}, {}, {Bloqueio{true}}},
        Caso{"desbloquear", InputEvent{.T = "blk", .On = false}, {}, {}, {Bloqueio{false}}},
        Caso{"tipoDesconhecidoNada", InputEvent{.T = "x", .X = 0.5}, {}, {}, {}},
        Caso{"tipoVazioNada", InputEvent{}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
