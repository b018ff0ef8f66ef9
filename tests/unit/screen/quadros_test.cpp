#include "screen/quadros.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/canal_quadros.h"
#include "support/quadros_teste.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

struct CasoPedacos {
  std::size_t tamanho;
  std::vector<std::size_t> pedacos;  // payload size of each chunk
};

void PrintTo(const CasoPedacos& c, std::ostream* os) { *os << c.tamanho << " bytes"; }

class SendFrameTeste : public ::testing::TestWithParam<CasoPedacos> {};

TEST_P(SendFrameTeste, CortaEmPedacosNumerados) {
  const CasoPedacos& c = GetParam();
  std::vector<std::uint8_t> jpeg(c.tamanho);
  for (std::size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  teste::CanalQuadros canal;
  EXPECT_TRUE(sendFrame(canal, 0x01020304u, jpeg));
  const auto msgs = canal.mensagens();
  ASSERT_EQ(msgs.size(), c.pedacos.size());
  std::vector<std::uint8_t> junto;
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    // Big-endian header: number 01 02 03 04, index, count.
    const std::vector<std::uint8_t> cabecalho{1, 2, 3, 4, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(msgs.size() >> 8),
                                              static_cast<std::uint8_t>(msgs.size())};
    ASSERT_EQ(std::vector<std::uint8_t>(msgs[i].begin(), msgs[i].begin() + 8), cabecalho) << i;
    EXPECT_EQ(msgs[i].size() - 8, c.pedacos[i]) << i;
    junto.insert(junto.end(), msgs[i].begin() + 8, msgs[i].end());
  }
  EXPECT_EQ(junto, jpeg);
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, SendFrameTeste,
                         ::testing::Values(CasoPedacos{16000, {16000}}, CasoPedacos{16001, {16000, 1}},
                                           CasoPedacos{1, {1}}, CasoPedacos{0, {}},
                                           CasoPedacos{48000 + 300, {16000, 16000, 16000, 300}}));

TEST(SendFrame, ParaNoPrimeiroEnvioQueFalha) {
  std::vector<std::uint8_t> jpeg(16000 * 4);
  teste::CanalQuadros canal;
  canal.falharDepoisDe(1);
  EXPECT_FALSE(sendFrame(canal, 9, jpeg));
  ASSERT_EQ(canal.mensagens().size(), 1u);
  // The failed send was the last one tried.
  canal.falharDepoisDe(0);
  EXPECT_FALSE(sendFrame(canal, 10, jpeg));
  EXPECT_EQ(canal.mensagens().size(), 1u);
}

// One image per step of a timeline: time since start, checksum, fresh-frame request, refinement
// allowed, and what the plan decides.
struct Passo {
  int ms;
  std::uint32_t crc;
  bool forcar;
  bool refinamento;
  PlanoQuadros::Decisao esperado;
};

struct Linha {
  const char* nome;
  std::vector<Passo> passos;
};

void PrintTo(const Linha& l, std::ostream* os) { *os << l.nome; }

class PlanoQuadrosTeste : public ::testing::TestWithParam<Linha> {};

TEST_P(PlanoQuadrosTeste, Decide) {
  const auto inicio = PlanoQuadros::Relogio::time_point{} + 1h;
  PlanoQuadros plano(inicio);
  for (const Passo& p : GetParam().passos) {
    const auto agora = inicio + std::chrono::milliseconds(p.ms);
    const auto d = plano.decidir(p.crc, p.forcar, p.refinamento, agora);
    EXPECT_EQ(d.enviar, p.esperado.enviar) << "t=" << p.ms;
    EXPECT_EQ(d.refinar, p.esperado.refinar) << "t=" << p.ms;
    if (d.enviar) plano.notarEnvio(agora);
  }
}

constexpr PlanoQuadros::Decisao kNada{false, false};
constexpr PlanoQuadros::Decisao kQuadro{true, false};
constexpr PlanoQuadros::Decisao kRefinado{true, true};

INSTANTIATE_TEST_SUITE_P(
    Linhas, PlanoQuadrosTeste,
    ::testing::Values(
        // Changing until 300 ms, then still: one refinement 400 ms after the last change, then a
        // refined frame every 2 s after the last one sent.
        Linha{"telaParada",
              {{0, 1, false, true, kQuadro}, {100, 2, false, true, kQuadro}, {300, 3, false, true, kQuadro},
               {400, 3, false, true, kNada}, {690, 3, false, true, kNada}, {700, 3, false, true, kRefinado},
               {800, 3, false, true, kNada}, {2690, 3, false, true, kNada}, {2700, 3, false, true, kRefinado},
               {4600, 3, false, true, kNada}, {4700, 3, false, true, kRefinado}, {4800, 4, false, true, kQuadro},
               {5100, 4, false, true, kNada}, {5200, 4, false, true, kRefinado}}},
        // Mode 1: no refinement, the keep-alive at the level's size.
        Linha{"semRefinamento",
              {{0, 1, false, false, kQuadro}, {500, 1, false, false, kNada}, {1999, 1, false, false, kNada},
               {2000, 1, false, false, kQuadro}, {4000, 1, false, false, kQuadro}}},
        // A fresh-frame request sends at once at the level's size, even when a refinement is due,
        // and does not count as the refinement.
        Linha{"forcarNuncaRefina",
              {{0, 1, false, true, kQuadro}, {100, 1, true, true, kQuadro}, {450, 1, true, true, kQuadro},
               {500, 1, false, true, kRefinado}, {600, 1, true, true, kQuadro}, {700, 1, false, true, kNada}}},
        // The first image of a task whose checksum is 0 is not a change: only the keep-alive and the
        // refinement send it.
        Linha{"somaZeroNoInicio",
              {{0, 0, false, true, kNada}, {399, 0, false, true, kNada}, {400, 0, false, true, kRefinado}}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
