/*
 * Tests the VP8 RTP packetizer by parsing each packet it emits back into header fields and
 * checking them. ler reads the 12-byte RTP header and the 4-byte VP8 descriptor after it, and
 * expects exactly the X bit, an I-only extension byte and a 15-bit picture ID, so every payload
 * starts at byte 16. The parameterized case cuts frames of several sizes into packets. It checks
 * the packet count, each payload size and each header field, and that the joined payloads give
 * back the frame. Other tests follow the sequence number and picture ID across frames and through
 * their wraparound, the random start, and the 90 kHz timestamp clock.
 */
#include "screen/rtp_vp8.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorva {
namespace {

using namespace std::chrono_literals;

// One RTP packet read back field by field.
struct Pacote {
  int versao;
  bool marcador;
  int tipo;
  std::uint16_t sequencia;
  std::uint32_t timestamp;
  std::uint32_t ssrc;
  bool inicio;    // S
  int particao;   // PID
  std::uint16_t pictureId;
  std::vector<std::uint8_t> carga;
};

// Reads a big-endian 16-bit field. p[0] is promoted to int before the shift, so its high byte is
// not lost.
std::uint16_t ler16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t ler32(const std::uint8_t* p) {
  // Each byte is widened to uint32 before shifting, so p[0] << 24 cannot overflow a signed int.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Gtest expectations fail the test but do not stop parsing, so one malformed packet reports every
// wrong field at once.
Pacote ler(std::span<const std::uint8_t> b) {
  EXPECT_GE(b.size(), 16u);
  Pacote p{};
  p.versao = b[0] >> 6;
  // The low six bits are padding, extension and CSRC count. With all of them zero the fixed header
  // is exactly 12 bytes.
  EXPECT_EQ(b[0] & 0x3F, 0) << "padding, extension or CSRC set";
  p.marcador = (b[1] & 0x80) != 0;
  p.tipo = b[1] & 0x7F;
  p.sequencia = ler16(&b[2]);
  p.timestamp = ler32(&b[4]);
  p.ssrc = ler32(&b[8]);
  // Byte 12 is the first byte of the VP8 payload descriptor.
  EXPECT_EQ(b[12] & 0x80, 0x80) << "X bit";
  EXPECT_EQ(b[12] & 0x60, 0) << "R and N bits";
  p.inicio = (b[12] & 0x10) != 0;
  // The low three bits are the partition index.
  p.particao = b[12] & 0x07;
  EXPECT_EQ(b[13], 0x80) << "extension byte: I only";
  EXPECT_EQ(b[14] & 0x80, 0x80) << "M bit (15-bit picture ID)";
  // Masking off the M bit leaves the 15-bit picture ID, which spans bytes 14 and 15.
  p.pictureId = static_cast<std::uint16_t>(ler16(&b[14]) & 0x7FFF);
  p.carga.assign(b.begin() + 16, b.end());
  return p;
}

std::vector<Pacote> lerTodos(std::span<const std::span<const std::uint8_t>> pacotes) {
  std::vector<Pacote> v;
  for (const auto& b : pacotes) v.push_back(ler(b));
  return v;
}

// The pattern is deterministic, and the i / 251 term shifts it so that it does not simply repeat
// every 256 bytes.
std::vector<std::uint8_t> quadroDe(std::size_t n) {
  std::vector<std::uint8_t> q(n);
  for (std::size_t i = 0; i < n; ++i) q[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  return q;
}

struct CasoQuadro {
  std::size_t tamanho;
  std::vector<std::size_t> cargas;  // payload bytes of each packet
};

void PrintTo(const CasoQuadro& c, std::ostream* os) { *os << c.tamanho << " bytes"; }

class EmpacotarQuadro : public ::testing::TestWithParam<CasoQuadro> {};

// Starts the sequence at 40000 with picture ID 1234, and checks that both values appear in the
// packets.
TEST_P(EmpacotarQuadro, CortaEmPacotesDeAte1200Bytes) {
  const auto& c = GetParam();
  EmpacotadorVp8 emp(40000, 1234);
  const auto quadro = quadroDe(c.tamanho);
  const auto pacotes = lerTodos(emp.empacotar(quadro, 0xA1B2C3D4));
  ASSERT_EQ(pacotes.size(), c.cargas.size());

  std::vector<std::uint8_t> juntos;
  for (std::size_t i = 0; i < pacotes.size(); ++i) {
    const auto& p = pacotes[i];
    // Header plus descriptor is 16 bytes, so the payload limit is kTamanhoMaximoPacoteRtp minus
    // 16.
    EXPECT_LE(p.carga.size() + 16, kTamanhoMaximoPacoteRtp);
    EXPECT_EQ(p.carga.size(), c.cargas[i]);
    EXPECT_EQ(p.versao, 2);
    EXPECT_EQ(p.tipo, kPayloadProvisorio);
    EXPECT_EQ(p.ssrc, kSsrcProvisorio);
    EXPECT_EQ(p.timestamp, 0xA1B2C3D4u);
    // Within one frame the sequence number rises by one per packet from the starting value.
    EXPECT_EQ(p.sequencia, 40000 + i);
    // The S bit is set only on the first packet of the frame, and the marker only on the last.
    EXPECT_EQ(p.inicio, i == 0) << "packet " << i;
    EXPECT_EQ(p.marcador, i + 1 == pacotes.size()) << "packet " << i;
    EXPECT_EQ(p.particao, 0);
    EXPECT_EQ(p.pictureId, 1234);
    juntos.insert(juntos.end(), p.carga.begin(), p.carga.end());
  }
  // Joining the payloads in order must reproduce the frame byte for byte, so no byte is dropped or
  // duplicated at a cut.
  EXPECT_EQ(juntos, quadro);
}

// 1184 is the largest payload per packet, so 1185 bytes need a second packet of 1 byte. An empty
// frame gives no packets at all.
INSTANTIATE_TEST_SUITE_P(
    Tamanhos, EmpacotarQuadro,
    ::testing::Values(CasoQuadro{0, {}}, CasoQuadro{1, {1}}, CasoQuadro{1184, {1184}},
                      CasoQuadro{1185, {1184, 1}}, CasoQuadro{2368, {1184, 1184}},
                      CasoQuadro{100000, [] {
                                   // 84 full packets carry 99456 bytes, which leaves a last packet
                                   // of 100000 − 99456 = 544 bytes.
                                   std::vector<std::size_t> v(84, 1184);
                                   v.push_back(100000 - 84 * 1184);
                                   return v;
                                 }()}));

// Frames of 2000, 0, 10 and 3000 bytes take 2, 0, 1 and 3 packets, so six numbers run from 65533
// through 65535 and wrap to 0.
TEST(EmpacotadorVp8, SequenciaContinuaEntreQuadrosEDaAVolta) {
  EmpacotadorVp8 emp(65533, 0);
  std::vector<std::uint16_t> vistas;
  for (const std::size_t tamanho : {std::size_t{2000}, std::size_t{0}, std::size_t{10}, std::size_t{3000}}) {
    for (const auto& p : lerTodos(emp.empacotar(quadroDe(tamanho), 0))) vistas.push_back(p.sequencia);
  }
  // The empty frame takes no number.
  EXPECT_EQ(vistas, (std::vector<std::uint16_t>{65533, 65534, 65535, 0, 1, 2}));
}

// Each 3000-byte frame takes three packets that share one picture ID. The ID rises once per frame
// and wraps from 0x7FFF to 0.
TEST(EmpacotadorVp8, PictureIdSobePorQuadroEDaAVoltaEm0x7FFF) {
  EmpacotadorVp8 emp(0, 0x7FFE);
  std::vector<std::uint16_t> vistos;
  for (int i = 0; i < 3; ++i) {
    const auto pacotes = lerTodos(emp.empacotar(quadroDe(3000), 0));
    ASSERT_EQ(pacotes.size(), 3u);
    for (const auto& p : pacotes) EXPECT_EQ(p.pictureId, pacotes[0].pictureId);
    vistos.push_back(pacotes[0].pictureId);
  }
  EXPECT_EQ(vistos, (std::vector<std::uint16_t>{0x7FFE, 0x7FFF, 0}));
}

TEST(EmpacotadorVp8, InicioAleatorioDentroDosLimites) {
  std::set<std::uint16_t> sequencias;
  for (int i = 0; i < 64; ++i) {
    auto emp = EmpacotadorVp8::comInicioAleatorio();
    const auto p = lerTodos(emp.empacotar(quadroDe(1), 0));
    ASSERT_EQ(p.size(), 1u);
    // A random start is drawn from 0 to 32766.
    EXPECT_LE(p[0].sequencia, 32766);
    sequencias.insert(p[0].sequencia);
  }
  // 64 draws from 32767 values: a repeated constant would show as one value.
  EXPECT_GT(sequencias.size(), 1u);
}

struct CasoTimestamp {
  std::uint32_t deslocamento;
  std::chrono::nanoseconds decorrido;
  std::uint32_t esperado;
};

void PrintTo(const CasoTimestamp& c, std::ostream* os) {
  *os << c.deslocamento << " + " << c.decorrido.count() << " ns";
}

class TimestampRtp : public ::testing::TestWithParam<CasoTimestamp> {};

// Expected timestamp is offset plus elapsed time in 90 kHz ticks, reduced modulo 2^32.
TEST_P(TimestampRtp, DeslocamentoMaisDecorridoEm90kHzModulo2a32) {
  const auto& c = GetParam();
  // The start sits 5 h past the clock's epoch, so inicio − 1 s in the last case is still a valid
  // time point.
  const auto inicio = std::chrono::steady_clock::time_point{} + 5h;
  EXPECT_EQ(RelogioRtp(inicio, c.deslocamento).timestamp(inicio + c.decorrido), c.esperado);
}

constexpr std::uint64_t kModulo = std::uint64_t{1} << 32;

INSTANTIATE_TEST_SUITE_P(
    Casos, TimestampRtp,
    ::testing::Values(
        CasoTimestamp{1000, 0ns, 1000},
        CasoTimestamp{1000, 1s, 91000},
        CasoTimestamp{0, 11111ns, 0},             // just under one tick
        CasoTimestamp{0, 11112ns, 1},             // just over one tick
        CasoTimestamp{0, 1s - 1ns, 89999},
        CasoTimestamp{0xFFFFFF00u, 1s, static_cast<std::uint32_t>((0xFFFFFF00ull + 90000) % kModulo)},
        // 100 days: 777,600,000,000 ticks, wrapped many times, no drift from rounding.
        CasoTimestamp{7, std::chrono::hours(2400),
                      static_cast<std::uint32_t>((7 + 2400ull * 3600 * 90000) % kModulo)},
        CasoTimestamp{7, std::chrono::hours(2400) + 500ms,
                      static_cast<std::uint32_t>((7 + 2400ull * 3600 * 90000 + 45000) % kModulo)},
        // 200 years: elapsed × 90000 in nanoseconds would overflow 64 bits.
        CasoTimestamp{0, std::chrono::hours(24 * 365 * 200),
                      static_cast<std::uint32_t>((24ull * 365 * 200 * 3600 * 90000) % kModulo)},
        CasoTimestamp{100, -1s, static_cast<std::uint32_t>(100 - 90000)}));

}  // namespace
}  // namespace quorva
