/*
 * Builds the CF_HDROP byte block. The five 32-bit header fields are written little-endian through
 * u32, then each path is re-encoded from UTF-8 into UTF-16LE units through unidade.
 */
#include "platform/windows_portavel/bloco_hdrop.h"

#include "base/utf8.h"

namespace quorva {
namespace {

// Writes the low byte first, so 0x00E9 becomes E9 00.
void unidade(std::vector<std::uint8_t>& b, std::uint16_t u) {
  b.push_back(static_cast<std::uint8_t>(u & 0xFF));
  b.push_back(static_cast<std::uint8_t>(u >> 8));
}

void u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> blocoHdrop(const std::vector<std::string>& caminhos) {
  std::vector<std::uint8_t> b;
  u32(b, kCabecalhoHdrop);  // pFiles
  u32(b, 0);                // pt.x
  u32(b, 0);                // pt.y
  u32(b, 0);                // fNC
  u32(b, 1);                // fWide
  for (const auto& c : caminhos) {
    for (std::size_t i = 0; i < c.size();) {
      const CodePoint cp = lerCodePoint(c, i);
      i += cp.tamanho;
      // A code point above the BMP becomes a surrogate pair: U+1F600 gives v 0xF600, then units
      // 0xD83D and 0xDE00.
      if (cp.valor >= 0x10000) {
        const char32_t v = cp.valor - 0x10000;
        unidade(b, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
        unidade(b, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        unidade(b, static_cast<std::uint16_t>(cp.valor));
      }
    }
    unidade(b, 0);
  }
  // Closes the list, so an empty list gives the 20-byte header plus one zero unit, 22 bytes in
  // all.
  unidade(b, 0);
  return b;
}

}  // namespace quorva
