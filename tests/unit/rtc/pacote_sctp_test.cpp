/*
 * Tests pedeResposta, which walks the chunks of an SCTP packet and is true when any chunk is DATA,
 * I-DATA or HEARTBEAT. Packets are a 12-byte common header followed by chunks from bloco. Input
 * that is malformed answers false: a packet shorter than the header, a chunk running past the end,
 * or a chunk length below four. No chunk after a malformed one is examined.
 */
#include "rtc/pacote_sctp.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A common header (ports 5000, a verification tag, a checksum the reader ignores) and the chunks.
Bytes pacote(std::initializer_list<Bytes> blocos) {
  Bytes p{0x13, 0x88, 0x13, 0x88, 0xde, 0xad, 0xbe, 0xef, 0, 0, 0, 0};
  for (const auto& b : blocos) p.insert(p.end(), b.begin(), b.end());
  return p;
}

// One chunk of `tamanho` bytes in all (header included), padded to a multiple of four.
Bytes bloco(std::uint8_t tipo, std::size_t tamanho) {
  // The length field is big-endian and keeps the unpadded size.
  Bytes b{tipo, 0, static_cast<std::uint8_t>(tamanho >> 8), static_cast<std::uint8_t>(tamanho)};
  // Rounds up to a multiple of four and fills with 0xab. For example, 17 becomes 20 while the
  // header still says 17.
  b.resize((tamanho + 3) & ~std::size_t{3}, 0xab);
  return b;
}

struct Caso {
  const char* nome;
  Bytes pacote;
  bool pede;
};

TEST(PacoteSctp, PedeRespostaSoQuandoLevaDadosOuHeartbeat) {
  const Caso casos[] = {
      {"DATA", pacote({bloco(0, 17)}), true},
      {"I-DATA", pacote({bloco(64, 20)}), true},
      {"HEARTBEAT", pacote({bloco(4, 20)}), true},
      {"SACK", pacote({bloco(3, 16)}), false},
      {"HEARTBEAT ACK", pacote({bloco(5, 20)}), false},
      {"SACK and then DATA (padded), bundled", pacote({bloco(3, 16), bloco(0, 21)}), true},
      {"SACK, HEARTBEAT ACK", pacote({bloco(3, 16), bloco(5, 8)}), false},
      {"ABORT", pacote({bloco(6, 4)}), false},
      {"header only", pacote({}), false},
      {"shorter than a header", Bytes{0x13, 0x88, 0x13}, false},
      {"chunk longer than the packet", [] {
         auto p = pacote({bloco(0, 16)});
         // The chunk claims 16 bytes, but only 12 remain after the header.
         p.resize(p.size() - 4);
         return p;
       }(),
       false},
      {"chunk length below four", pacote({Bytes{0, 0, 0, 2}}), false},
      {"DATA after a malformed chunk", pacote({Bytes{3, 0, 0, 0}, bloco(0, 16)}), false},
  };
  for (const auto& c : casos) EXPECT_EQ(pedeResposta(c.pacote), c.pede) << c.nome;
}

}  // namespace
}  // namespace quorva
